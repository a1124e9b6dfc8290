// Reads a diary database with mdb-reader (npm) and checks the template's seed rows in it: the user
// 岚笺 (编号 22) with the given digest, the help entry (编号 539) with its pictures, the 背景皮肤 row.
//
//   node check_seed_rows.mjs --modules DIR --file FILE --password PW --digest HEX --dazed GIF --cloudy GIF
// (mdb-reader needs the password only for files whose pages are encrypted; the diary file has none.)
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];

const { default: MDBReader } = await import(pathToFileURL(join(args.modules, 'node_modules', 'mdb-reader', 'lib', 'node', 'index.js')).href);
const reader = new MDBReader(readFileSync(args.file), { password: args.password });

const failures = [];
function expect(what, got, want) {
  const same = Buffer.isBuffer(want) ? Buffer.isBuffer(got) && want.equals(got) : got === want;
  if (!same) failures.push(`${what}: got ${Buffer.isBuffer(got) ? `${got.length} bytes` : JSON.stringify(got)}, want ${Buffer.isBuffer(want) ? `${want.length} bytes` : JSON.stringify(want)}`);
}

expect('tables', reader.getTableNames().join(','), 'rj,用户,背景皮肤');
const users = reader.getTable('用户').getData();
expect('用户 rows', users.length, 1);
expect('用户.编号', users[0]?.['编号'], 22);
expect('用户.用户名', users[0]?.['用户名'], '岚笺');
expect('用户.密码', users[0]?.['密码'], args.digest);

const entries = reader.getTable('rj').getData();
expect('rj rows', entries.length, 1);
const e = entries[0] ?? {};
expect('rj.编号', e['编号'], 539);
expect('rj.标题', e['标题'], '岚笺日记帮助');
expect('rj.日期', e['日期'], '2009-1-24');
expect('rj.背景颜色', e['背景颜色'], '');
expect('rj.内容 has the password filled in', typeof e['内容'] === 'string' && !e['内容'].includes('@INITIAL_PASSWORD@') && e['内容'].includes('</BODY></HTML>'), true);
expect('rj.表情', e['表情'], readFileSync(args.dazed));
expect('rj.天气', e['天气'], readFileSync(args.cloudy));

const skin = reader.getTable('背景皮肤').getData();
expect('背景皮肤 rows', skin.length, 1);
expect('背景皮肤.编号', skin[0]?.['编号'], 22);
expect('背景皮肤.备注', skin[0]?.['备注'], '缩放');
expect('背景皮肤.备注1', skin[0]?.['备注1'], '8409343');
expect('背景皮肤.备注2', skin[0]?.['备注2'], null);

for (const t of ['rj', '用户', '背景皮肤']) {
  const id = reader.getTable(t).getColumns()[0];
  expect(`${t}.编号 is an auto number`, id.type === 'long' && id.autoLong === true, true);
}

if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log(`${args.file}: seed rows read by mdb-reader`);
