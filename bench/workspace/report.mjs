// Prints bench_main_window's results beside their goals.
//   node report.mjs TIMES.json MEMORY.json N
import { readFileSync } from 'node:fs';

const [timesFile, memoryFile, n] = process.argv.slice(2);
const times = JSON.parse(readFileSync(timesFile, 'utf8')).benchmarks;
const memory = JSON.parse(readFileSync(memoryFile, 'utf8')).benchmarks;
const median = (name) => times.find((b) => b.run_name === name && b.aggregate_name === 'median');
const ms = (b) => (b ? b.real_time : NaN);

const rows = [];
const line = (what, value, goal, ok) => rows.push([what, value, goal, ok ? 'ok' : 'MISSED']);
const reload = median('ReloadAllEntries');
line(`fill the list with ${n} entries`, `${ms(reload).toFixed(1)} ms`, '<= 300 ms', ms(reload) <= 300);
for (const [name, what] of [['SortByTitle', 'sort by title'], ['SortByDate', 'sort by date']]) {
  const b = median(name);
  line(`${what} (${n} rows)`, `${ms(b).toFixed(1)} ms`, '<= 200 ms', ms(b) <= 200);
}
const ours = median('ContentQuery/list');
const sqlite = median('ContentQuery/sqlite');
const ratio = ms(ours) / ms(sqlite);
line(`content query (${ours?.rows ?? '?'} rows)`, `${ms(ours).toFixed(1)} ms = ${ratio.toFixed(2)} x SQLite (${ms(sqlite).toFixed(1)} ms)`,
     '<= 1.2 x', ratio <= 1.2);
const open = median('OpenEntry/1MB');
line('open a 1 MB entry', `${ms(open).toFixed(1)} ms`, '<= 200 ms', ms(open) <= 200);
const mem = memory.find((b) => b.run_name === 'ReloadAllEntries' || b.name === 'ReloadAllEntries');
line(`peak memory, ${mem?.rows ?? '?'} entries listed`, `${(mem?.peak_MB ?? NaN).toFixed(1)} MB (now ${(mem?.rss_MB ?? NaN).toFixed(1)} MB)`,
     '<= 150 MB', (mem?.peak_MB ?? Infinity) <= 150);

const widths = [0, 1, 2, 3].map((i) => Math.max(...rows.map((r) => r[i].length)));
for (const r of rows) console.log(r.map((c, i) => c.padEnd(widths[i])).join('  '));
