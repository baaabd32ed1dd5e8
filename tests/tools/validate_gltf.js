// Runs the Khronos glTF Validator over the glTF files named on the command
// line. Prints one line per file with its counts of errors, warnings, infos
// and hints, then each error; exits 1 when any file has an error or cannot be
// validated.
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require(path.join(__dirname, '..', '..', 'node_modules', 'gltf-validator'));

async function validate(file) {
  const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
    uri: path.basename(file),
    maxIssues: 0,
  });
  const issues = report.issues;
  console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings, ` +
              `${issues.numInfos} infos, ${issues.numHints} hints`);
  for (const message of issues.messages) {
    if (message.severity === 0) console.log(`  ${message.code} at ${message.pointer}: ${message.message}`);
  }
  return issues.numErrors === 0;
}

(async () => {
  let ok = process.argv.length > 2;
  for (const file of process.argv.slice(2)) {
    try {
      if (!(await validate(file))) ok = false;
    } catch (error) {
      console.log(`${file}: cannot be validated: ${error}`);
      ok = false;
    }
  }
  process.exit(ok ? 0 : 1);
})();
