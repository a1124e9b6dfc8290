// Reads the diary left by entries_e2e.sh with mdb-reader and checks that table rj holds exactly the
// template's help entry and the one entry the run kept, with its title, date, text and pictures.
//
//   node check_entries.mjs --modules DIR --file FILE --title T --date D --content WORD [--typed WORD]
//                          --mood GIF --weather GIF
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];

const { default: MDBReader } = await import(pathToFileURL(join(args.modules, 'node_modules', 'mdb-reader', 'lib', 'node', 'index.js')).href);
const reader = new MDBReader(readFileSync(args.file));

const failures = [];
function expect(what, got, want) {
  const same = Buffer.isBuffer(want) ? Buffer.isBuffer(got) && want.equals(got) : got === want;
  if (!same) failures.push(`${what}: got ${Buffer.isBuffer(got) ? `${got.length} bytes` : JSON.stringify(got)}, want ${Buffer.isBuffer(want) ? `${want.length} bytes` : JSON.stringify(want)}`);
}

const rows = reader.getTable('rj').getData();
expect('titles', rows.map((r) => r['标题']).join(','), `岚笺日记帮助,${args.title}`);
const help = rows.find((r) => r['编号'] === 539) ?? {};
expect('the help entry is untouched', help['标题'], '岚笺日记帮助');
const kept = rows.find((r) => r['编号'] !== 539) ?? {};
expect('标题', kept['标题'], args.title);
expect('日期', kept['日期'], args.date);
expect('背景颜色', kept['背景颜色'], '');
expect(`内容 holds ${args.content}`, typeof kept['内容'] === 'string' && kept['内容'].includes(args.content), true);
if (args.typed) expect(`内容 holds ${args.typed}`, typeof kept['内容'] === 'string' && kept['内容'].includes(args.typed), true);
expect('表情', kept['表情'], readFileSync(args.mood));
expect('天气', kept['天气'], readFileSync(args.weather));

if (failures.length) {
  console.error(failures.join('\n'));
  console.error(JSON.stringify(rows.map((r) => ({ id: r['编号'], title: r['标题'], date: r['日期'], content: String(r['内容']).slice(0, 80) }))));
  process.exit(1);
}
console.log(`${args.file}: the entries expected, read by mdb-reader`);
