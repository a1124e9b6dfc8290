// Times the two external readers on a diary file, with the operations bench_diary times for our engine
// and SQLite, and prints one line of JSON (milliseconds per operation, medians of several runs):
//
//   mdb-reader (npm, in this process; node's start not counted; the JIT warmed up first):
//     open      new MDBReader(file bytes read now) and the first row of 用户
//     readAll   open, then getData() of every user table (every column of every row)
//     like      open, getData() of rj, then the rows whose 内容 holds the word, compared in lower case
//               (String.toLowerCase on both sides, as LIKE ignores case)
//   mdb-export (mdbtools, one process per table as the tool works, output to /dev/null):
//     open      mdb-export FILE 用户
//     readAll   mdb-export FILE T for every table T that mdb-tables lists (binary values written raw)
//     like      mdb-export with a row separator no value holds, through `tr A-Z a-z` (ASCII letters in
//               lower case; mawk's own tolower also changes bytes of UTF-8 Chinese and finds false matches)
//               into awk, which counts the rows that hold the word
//
//   node readers.mjs --modules DIR --file FILE --word WORD [--runs N] [--password-env NAME]
// DIR holds node_modules with mdb-reader. The password, when the file has one, comes from the environment
// variable NAME (default DIARY_DB_PASSWORD) and is never printed.
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, openSync, closeSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const args = {};
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, '')] = argv[i + 1];
const runs = Number(args.runs || 5);
const word = args.word;
const password = process.env[args['password-env'] || 'DIARY_DB_PASSWORD'] || undefined;

const { default: MDBReader } = await import(
  pathToFileURL(join(args.modules, 'node_modules', 'mdb-reader', 'lib', 'node', 'index.js')).href);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
// Median milliseconds of fn over `n` runs, after `warm` unmeasured runs; also what the last run returned.
function time(fn, n = runs, warm = 2) {
  let result;
  for (let i = 0; i < warm; ++i) result = fn();
  const ms = [];
  for (let i = 0; i < n; ++i) {
    const t0 = process.hrtime.bigint();
    result = fn();
    ms.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  return { ms: median(ms), result };
}

const open = () => new MDBReader(readFileSync(args.file), password ? { password } : {});
const lowerWord = word.toLowerCase();

const reader = {
  open: time(() => open().getTable('用户').getData({ rowLimit: 1 }).length, runs * 4),
  readAll: time(() => {
    const r = open();
    let rows = 0;
    for (const name of r.getTableNames()) rows += r.getTable(name).getData().length;
    return rows;
  }),
  like: time(() => open().getTable('rj').getData().filter((row) =>
    typeof row['内容'] === 'string' && row['内容'].toLowerCase().includes(lowerWord)).length),
};

const devnull = openSync('/dev/null', 'w');
const run = (cmd, cmdArgs) => {
  const r = spawnSync(cmd, cmdArgs, { stdio: ['ignore', devnull, 'inherit'] });
  if (r.status !== 0) throw new Error(`${cmd} ${cmdArgs.join(' ')} failed`);
};
const tables = execFileSync('mdb-tables', ['-1', args.file], { encoding: 'utf8' }).split('\n').filter((s) => s);
const separator = '\u001e@@row@@\u001e';
const awk = `index($0, w) { n++ } END { print n + 0 }`;
const exportLike = () => {
  // sh runs the pipeline; the word and the file go in as positional parameters, never into the text.
  const r = spawnSync('sh', ['-c', 'mdb-export -R "$1" "$2" rj | LC_ALL=C tr A-Z a-z | awk -v RS="$1" -v w="$3" "$4"', 'sh',
    separator, args.file, lowerWord, awk], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`mdb-export | awk failed: ${r.stderr}`);
  return Number(r.stdout.trim());
};
const mdbExport = {
  open: time(() => run('mdb-export', [args.file, '用户']), runs * 4, 1),
  readAll: time(() => { for (const t of tables) run('mdb-export', [args.file, t]); }, runs, 1),
  like: time(exportLike, runs, 1),
};
closeSync(devnull);

const out = {};
for (const [name, m] of [['mdb-reader', reader], ['mdb-export', mdbExport]]) {
  out[name] = Object.fromEntries(Object.entries(m).map(([k, v]) => [k, { ms: v.ms, result: v.result ?? null }]));
}
console.log(JSON.stringify(out));
