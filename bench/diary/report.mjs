// Puts the results of one benchmark run side by side: bench_diary's JSON (our engine and SQLite),
// readers.mjs's JSON (mdb-reader, mdb-export) and diary-gen's counts. Prints a table of milliseconds
// per operation, the ratios the targets speak of, and whether every contestant returned the same
// number of rows.
//
//   node report.mjs --bench BENCH.json[,MORE.json] --readers READERS.json --gen GEN.json --word WORD
//                   [--scaling INSERTS.json --scaling-entries S]
// --scaling: bench_diary's insert results on a diary of S entries, to compare the cost per insert.
import { readFileSync } from 'node:fs';
import os from 'node:os';

const args = {};
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, '')] = argv[i + 1];
const bench = { benchmarks: args.bench.split(',').flatMap((f) => JSON.parse(readFileSync(f, 'utf8')).benchmarks) };
const readers = JSON.parse(readFileSync(args.readers, 'utf8'));
const gen = JSON.parse(readFileSync(args.gen, 'utf8'));

// Median of the repetitions (or the single run) of each benchmark, in milliseconds, and its counters.
const toMs = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 };
const cxx = {};
for (const b of bench.benchmarks) {
  const name = b.run_name.replace(/\/iterations:\d+$/, '');
  if (b.run_type === 'aggregate' && b.aggregate_name !== 'median') continue;
  if (b.run_type === 'iteration' && cxx[name]?.aggregate) continue;
  cxx[name] = { ms: b.real_time * toMs[b.time_unit], cpu: b.cpu_time * toMs[b.time_unit], rows: b.rows, inserts: b.inserts,
    aggregate: b.run_type === 'aggregate', error: b.error_occurred ? b.error_message : null };
}

const get = (name) => cxx[name] ?? { ms: NaN };

// The insert results on the other diary (--scaling), per insert.
const small = {};
if (args.scaling) {
  for (const b of JSON.parse(readFileSync(args.scaling, 'utf8')).benchmarks) {
    if (b.run_type === 'aggregate' && b.aggregate_name !== 'median') continue;
    const name = b.run_name.replace(/\/iterations:\d+$/, '');
    if (b.run_type === 'iteration' && small[name]) continue;
    small[name] = { ms: b.real_time * toMs[b.time_unit] / b.inserts, cpu: b.cpu_time * toMs[b.time_unit] / b.inserts };
  }
}
const perInsert = (name) => ({ ms: get(name).ms / get(name).inserts, cpu: get(name).cpu / get(name).inserts });
const ops = [
  ['full read (open + every column of every row)', 'ReadAll', 'readAll'],
  [`内容 LIKE '%${args.word}%' (open + query)`, 'Like', 'like'],
  [`${get('Insert/engine_sql').inserts ?? gen.entries} durable inserts (total)`, 'Insert', null],
  ['open + first row of 用户', 'Open', 'open'],
];
const fmt = (ms) => (Number.isFinite(ms) ? (ms >= 100 ? ms.toFixed(0) : ms >= 1 ? ms.toFixed(1) : ms.toFixed(3)) : '-');
// Terminal width of a text: CJK and fullwidth characters take two columns.
const width = (s) => [...String(s)].reduce((w, c) => w + (/[\u1100-\u115F\u2E80-\uA4CF\uAC00-\uD7A3\uF900-\uFAFF\uFE30-\uFE4F\uFF00-\uFF60\uFFE0-\uFFE6]/u.test(c) ? 2 : 1), 0);
const pad = (s, n) => ' '.repeat(Math.max(0, n - width(s))) + String(s);
const padEnd = (s, n) => String(s) + ' '.repeat(Math.max(0, n - width(s)));

console.log(`machine: ${os.cpus()[0].model}, nproc ${os.cpus().length}, load ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
console.log(`data: ${gen.entries} entries, ${(gen.content_bytes / 1e6).toFixed(1)} MB of HTML; ` +
  `words: ${Object.entries(gen.words).map(([w, n]) => `${w} ${n}`).join(', ')}`);
console.log('');
console.log(`${'milliseconds (median)'.padEnd(46)}${pad('engine SQL', 11)}${pad('engine API', 11)}${pad('SQLite', 9)}` +
  `${pad('mdb-export', 11)}${pad('mdb-reader', 11)}`);
for (const [label, key, rk] of ops) {
  console.log(`${padEnd(label, 46)}${pad(fmt(get(`${key}/engine_sql`).ms), 11)}${pad(fmt(get(`${key}/engine_api`).ms), 11)}` +
    `${pad(fmt(get(`${key}/sqlite`).ms), 9)}${pad(fmt(rk ? readers['mdb-export'][rk].ms : NaN), 11)}` +
    `${pad(fmt(rk ? readers['mdb-reader'][rk].ms : NaN), 11)}`);
}
const ins = get('Insert/engine_sql');
if (ins.inserts) {
  console.log(`${'  per insert'.padEnd(46)}${pad(fmt(ins.ms / ins.inserts), 11)}` +
    `${pad(fmt(get('Insert/engine_api').ms / ins.inserts), 11)}${pad(fmt(get('Insert/sqlite').ms / ins.inserts), 9)}`);
  // The wall time of a durable insert is mostly waiting for the disk; the CPU time shows the work.
  console.log(`${'  per insert, CPU time (user + system)'.padEnd(46)}${pad(fmt(ins.cpu / ins.inserts), 11)}` +
    `${pad(fmt(get('Insert/engine_api').cpu / ins.inserts), 11)}${pad(fmt(get('Insert/sqlite').cpu / ins.inserts), 9)}`);
}

// Ratios: how many times faster our engine (through SQL) is than the other, or how many times slower
// than SQLite, against the targets.
const e = (key) => get(`${key}/engine_sql`).ms;
const lines = [
  ['full read: mdb-export / engine', readers['mdb-export'].readAll.ms / e('ReadAll'), '>= 5', (r) => r >= 5],
  ['full read: mdb-reader / engine', readers['mdb-reader'].readAll.ms / e('ReadAll'), '>= 3', (r) => r >= 3],
  ['full read: engine / SQLite', e('ReadAll') / get('ReadAll/sqlite').ms, '<= 2', (r) => r <= 2],
  ['LIKE: engine / SQLite', e('Like') / get('Like/sqlite').ms, '<= 1.5', (r) => r <= 1.5],
  ['durable inserts: engine / SQLite', e('Insert') / get('Insert/sqlite').ms, '<= 1.2', (r) => r <= 1.2],
  ['durable inserts, CPU: engine / SQLite', get('Insert/engine_sql').cpu / get('Insert/sqlite').cpu, '<= 1.2', (r) => r <= 1.2],
  ...(args.scaling ? [
    [`insert, engine: ${gen.entries} / ${args['scaling-entries']} entries`,
      perInsert('Insert/engine_sql').ms / small['Insert/engine_sql']?.ms, '<= 1.2', (r) => r <= 1.2],
    [`insert, engine CPU: ${gen.entries} / ${args['scaling-entries']}`,
      perInsert('Insert/engine_sql').cpu / small['Insert/engine_sql']?.cpu, '<= 1.2', (r) => r <= 1.2],
    [`insert, SQLite: ${gen.entries} / ${args['scaling-entries']} entries`,
      perInsert('Insert/sqlite').ms / small['Insert/sqlite']?.ms, '', null],
    [`insert on ${args['scaling-entries']}: engine / SQLite`, small['Insert/engine_sql']?.ms / small['Insert/sqlite']?.ms, '', null],
  ] : []),
  ['LIKE: mdb-export / engine', readers['mdb-export'].like.ms / e('Like'), '', null],
  ['LIKE: mdb-reader / engine', readers['mdb-reader'].like.ms / e('Like'), '', null],
  ['open: engine / SQLite', e('Open') / get('Open/sqlite').ms, '', null],
  ['open: mdb-reader / engine', readers['mdb-reader'].open.ms / e('Open'), '', null],
  ['open: mdb-export / engine', readers['mdb-export'].open.ms / e('Open'), '', null],
];
console.log('');
console.log(`${'ratio (engine through SQL)'.padEnd(40)}${pad('measured', 10)}${pad('target', 9)}`);
for (const [label, r, target, ok] of lines) {
  const verdict = ok ? (ok(r) ? '  met' : '  NOT met') : '';
  console.log(`${label.padEnd(40)}${pad(Number.isFinite(r) ? `${r.toFixed(2)}x` : '-', 10)}${pad(target, 9)}${verdict}`);
}

// Every contestant must have read the same rows and found the same matches.
const problems = [];
const expectRows = gen.entries + 1;
for (const k of ['ReadAll/engine_sql', 'ReadAll/engine_api', 'ReadAll/sqlite']) {
  if (get(k).error) problems.push(`${k}: ${get(k).error}`);
  else if (Math.round(get(k).rows) !== expectRows) problems.push(`${k}: ${get(k).rows} rows, expected ${expectRows}`);
}
if (readers['mdb-reader'].readAll.result !== expectRows) problems.push(`mdb-reader read ${readers['mdb-reader'].readAll.result} rows`);
const expectLike = gen.words[args.word];
for (const [k, n] of [['Like/engine_sql', get('Like/engine_sql').rows], ['Like/sqlite', get('Like/sqlite').rows],
  ['mdb-reader', readers['mdb-reader'].like.result], ['mdb-export | awk', readers['mdb-export'].like.result]]) {
  if (Math.round(n) !== expectLike) problems.push(`${k}: LIKE found ${n} rows, the generator put the word in ${expectLike}`);
}
for (const k of ['Insert/engine_sql', 'Insert/engine_api', 'Insert/sqlite', 'Open/engine_sql', 'Open/sqlite']) {
  if (get(k).error) problems.push(`${k}: ${get(k).error}`);
}
console.log('');
console.log(problems.length ? `DISAGREEMENT:\n  ${problems.join('\n  ')}`
  : `all contestants read ${expectRows} rows and found ${expectLike} LIKE matches`);
process.exitCode = problems.length ? 1 : 0;
