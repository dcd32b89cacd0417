// Reads an SGF file with @sabaki/sgf and prints what it found, one item per line:
//   games <number of game trees>
//   root <NAME=value,value ...> (properties of the first root, names sorted)
//   <B|W> <point>               (one line per move along the first children)
// Run by the records tests with NODE_PATH pointing at tests/node/node_modules.
const sgf = require('@sabaki/sgf');

const roots = sgf.parseFile(process.argv[2]);
console.log(`games ${roots.length}`);
if (roots.length === 0) process.exit(0);
const root = roots[0];
const names = Object.keys(root.data).sort();
console.log('root ' + names.map((n) => `${n}=${root.data[n].join(',')}`).join(' '));
let node = root;
while (node.children.length > 0) {
  node = node.children[0];
  for (const colour of ['B', 'W']) {
    if (colour in node.data) console.log(`${colour} ${node.data[colour][0]}`);
  }
}

// With "nodes" after the file name, also the main line as @sabaki/sgf reads it, for the
// board cross-check: "size <n>" (SZ, else 19), then one line per main-line node, the root
// first: "node" and, where present, AE, AB, AW (compressed lists expanded), PL, B and W,
// each as NAME:value,value.
if (process.argv[3] === 'nodes') {
  const sz = root.data.SZ ? parseInt(root.data.SZ[0], 10) : 19;
  console.log(`size ${sz}`);
  for (let n = root; n != null; n = n.children[0]) {
    let line = 'node';
    for (const name of ['AE', 'AB', 'AW']) {
      if (!(name in n.data)) continue;
      const points = [];
      for (const value of n.data[name]) {
        for (const v of sgf.parseCompressedVertices(value)) points.push(sgf.stringifyVertex(v));
      }
      line += ` ${name}:${points.join(',')}`;
    }
    for (const name of ['PL', 'B', 'W']) {
      if (name in n.data) line += ` ${name}:${n.data[name][0]}`;
    }
    console.log(line);
  }
}
