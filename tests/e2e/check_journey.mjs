// Reads a diary file with mdb-reader and checks it against what the user of journey_e2e.sh has seen:
// table rj holds the template's help entry untouched and exactly the entries expected, each with its
// title, date, mood and weather pictures, music path and words of its document; table 用户 holds the
// expected first user with the digest of the expected password.
//
//   node check_journey.mjs --modules DIR --file FILE --expect LIST --step WHAT
//
// LIST: a text file, one statement a line, a keyword and its value separated by one blank:
//   entry TITLE        starts the next expected entry; the lines after it describe it:
//   dates D1 D2 ...    the dates accepted for it (EntryDate texts)
//   mood FILE          the GIF file its mood picture must equal; weather FILE likewise
//   music PATH         its music path (the column 背景颜色); empty when the line is missing
//   contains TEXT      a text its document must hold; lacks TEXT: a text it must not hold;
//   matches REGEX      a regular expression (case-insensitive) its document must match
//   user NAME PASSWORD the first user's name and the password whose digest it must hold
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];

const { default: MDBReader } = await import(pathToFileURL(join(args.modules, 'node_modules', 'mdb-reader', 'lib', 'node', 'index.js')).href);
const expected = { entries: [], user: null };
for (const line of readFileSync(args.expect, 'utf8').split('\n')) {
  const cut = line.indexOf(' ');
  if (cut < 0) continue;
  const [key, value] = [line.slice(0, cut), line.slice(cut + 1)];
  const entry = expected.entries.at(-1);
  if (key === 'entry') expected.entries.push({ title: value, dates: [], contains: [], matches: [], lacks: [] });
  else if (key === 'user') expected.user = { name: value.split(' ')[0], password: value.split(' ')[1] };
  else if (key === 'dates') entry.dates = value.split(' ');
  else if (['mood', 'weather', 'music'].includes(key)) entry[key] = value;
  else if (['contains', 'matches', 'lacks'].includes(key)) entry[key].push(value);
  else throw new Error(`unknown line: ${line}`);
}
const reader = new MDBReader(readFileSync(args.file));

const failures = [];
function expect(what, got, want) {
  const same = Buffer.isBuffer(want) ? Buffer.isBuffer(got) && want.equals(got) : got === want;
  if (!same) failures.push(`${what}: got ${Buffer.isBuffer(got) ? `${got.length} bytes` : JSON.stringify(got)}, want ${Buffer.isBuffer(want) ? `${want.length} bytes` : JSON.stringify(want)}`);
}

const kHelpId = 539;
const rows = reader.getTable('rj').getData();
const help = rows.find((r) => r['编号'] === kHelpId) ?? {};
expect('the help entry is untouched', help['标题'], '岚笺日记帮助');
const kept = rows.filter((r) => r['编号'] !== kHelpId);
expect('titles', kept.map((r) => r['标题']).sort().join(','), expected.entries.map((e) => e.title).sort().join(','));
for (const e of expected.entries) {
  const row = kept.find((r) => r['标题'] === e.title);
  if (!row) continue;  // reported with the titles
  const content = typeof row['内容'] === 'string' ? row['内容'] : '';
  if (!e.dates.includes(row['日期'])) failures.push(`${e.title}: 日期 ${JSON.stringify(row['日期'])}, want one of ${JSON.stringify(e.dates)}`);
  expect(`${e.title}: 表情`, row['表情'], readFileSync(e.mood));
  expect(`${e.title}: 天气`, row['天气'], readFileSync(e.weather));
  expect(`${e.title}: 背景颜色 (the music path)`, row['背景颜色'] ?? '', e.music ?? '');
  for (const text of e.contains ?? []) expect(`${e.title}: 内容 holds ${JSON.stringify(text)}`, content.includes(text), true);
  for (const pattern of e.matches ?? []) expect(`${e.title}: 内容 matches /${pattern}/`, new RegExp(pattern, 'i').test(content), true);
  for (const text of e.lacks ?? []) expect(`${e.title}: 内容 lacks ${JSON.stringify(text)}`, content.includes(text), false);
}

if (expected.user) {
  const users = reader.getTable('用户').getData();
  const first = users.reduce((a, b) => (a && a['编号'] < b['编号'] ? a : b), null) ?? {};
  expect('用户名 of the first user', first['用户名'], expected.user.name);
  // The digest of the password's GB18030 bytes; the passwords here are ASCII, whose bytes are the same.
  expect('密码 of the first user', first['密码'], createHash('md5').update(expected.user.password, 'latin1').digest('hex'));
}

if (failures.length) {
  console.error(`after ${args.step}:\n${failures.join('\n')}`);
  console.error(JSON.stringify(rows.map((r) => ({ id: r['编号'], title: r['标题'], date: r['日期'], music: r['背景颜色'], content: String(r['内容']).slice(0, 300) }))));
  process.exit(1);
}
console.log(`after ${args.step}: ${args.file} holds what the user saw (${kept.length} entries besides the help entry)`);
