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
