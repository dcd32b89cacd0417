// The GTP controller of the Sabaki board program drives norvu through a whole 9x9 self-play
// game: every reply must carry the command's id and no error, moves must be moves, and the
// engine must stop cleanly at "quit".
//
//   node sabaki_game.js NORVU_BINARY

const path = require('path')

// Without the npm packages of tests/node the test is skipped (exit status 77, which ctest
// counts as a skip), not failed.
let Controller
try {
  ;({Controller} = require(path.join(__dirname, '../node/node_modules/@sabaki/gtp')))
} catch (err) {
  if (err.code !== 'MODULE_NOT_FOUND') throw err
  console.log('skipped: @sabaki/gtp is not installed (npm ci in tests/node)')
  process.exit(77)
}

const norvu = process.argv[2]
let nextId = 1

async function main() {
  const engine = new Controller(norvu, ['--gtp', '--threads', '2'])
  let stopped = null
  engine.on('stopped', evt => (stopped = evt))
  engine.start()

  async function send(name, args = [], expectError = false) {
    const id = nextId++
    const response = await engine.sendCommand({id, name, args})
    if (response.id !== id) throw new Error(`${name}: reply id ${response.id}, expected ${id}`)
    if (response.error !== expectError)
      throw new Error(`${name} ${args.join(' ')}: ${response.error ? 'failed' : 'succeeded'}: ${response.content}`)
    return response.content
  }

  const expect = (what, got, want) => {
    if (got !== want) throw new Error(`${what}: got ${JSON.stringify(got)}, expected ${JSON.stringify(want)}`)
  }

  expect('protocol_version', await send('protocol_version'), '2')
  expect('name', await send('name'), 'Norvu')
  expect('version', await send('version'), '0.6.2')
  const commands = (await send('list_commands')).split('\n')
  expect('list_commands length', commands.length, 26)
  expect('known_command', await send('known_command', ['genmove']), 'true')
  await send('boardsize', ['9'])
  await send('clear_board')
  await send('komi', ['7'])
  await send('time_settings', ['3', '0', '0'])
  await send('play', ['B', 'E5'])
  await send('undo')
  await send('bogus', [], true)

  const move = /^(pass|resign|[a-hj-z]([1-9]|1[0-9]|2[0-5]))$/
  let colour = 'B'
  let passes = 0
  let moves = 0
  for (; moves < 250 && passes < 2; moves++) {
    const reply = (await send('genmove', [colour])).toLowerCase()
    if (!move.test(reply)) throw new Error(`genmove ${colour}: ${reply} is not a move`)
    if (reply === 'resign') break
    passes = reply === 'pass' ? passes + 1 : 0
    colour = colour === 'B' ? 'W' : 'B'
  }
  if (moves >= 250) throw new Error('the game did not end')
  const score = await send('final_score')
  if (!/^(0|[BW]\+\d+(\.\d)?)$/.test(score)) throw new Error(`final_score: ${score}`)
  await send('showboard')

  await engine.stop(10000)
  if (stopped == null) throw new Error('the engine did not stop')
  console.log(`sabaki controller: ${moves} moves, final score ${score}`)
  console.log('1 passed, 0 failed')
}

main().catch(err => {
  console.error(`sabaki controller: ${err.message}`)
  console.log('0 passed, 1 failed')
  process.exit(1)
})
