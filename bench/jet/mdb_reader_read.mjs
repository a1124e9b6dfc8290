// Times mdb-reader reading every column of every row of every user table of FILE, in process (node start
// not counted): prints the mean microseconds of one open + full read.
//   node mdb_reader_read.mjs MODULES_DIR FILE [ITERATIONS]
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [modules, file, iterations = '50'] = process.argv.slice(2);
const { default: MDBReader } = await import(
  pathToFileURL(join(modules, 'node_modules', 'mdb-reader', 'lib', 'node', 'index.js')).href);
const n = Number(iterations);
let fields = 0;
const run = () => {
  const reader = new MDBReader(readFileSync(file), { password: 'password' });
  for (const name of reader.getTableNames()) {
    for (const row of reader.getTable(name).getData()) fields += Object.keys(row).length;
  }
};
for (let i = 0; i < 3; ++i) run();  // warm up the JIT
const t0 = process.hrtime.bigint();
for (let i = 0; i < n; ++i) run();
const t1 = process.hrtime.bigint();
console.log((Number(t1 - t0) / 1000 / n).toFixed(1));
