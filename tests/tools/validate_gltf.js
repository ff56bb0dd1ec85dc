// Validates glTF files with Khronos's glTF validator (the npm package gltf-validator): prints
// one line per file, the file and its number of errors, and the validator's messages for them.
// Buffers are read beside the file, their URIs decoded as URIs.
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');

async function validate(file) {
  const bytes = new Uint8Array(fs.readFileSync(file));
  const report = await validator.validateBytes(bytes, {
    uri: path.basename(file),
    externalResourceFunction: (uri) =>
      new Promise((resolve, reject) => {
        fs.readFile(path.join(path.dirname(file), decodeURIComponent(uri)), (error, data) =>
          error ? reject(error.toString()) : resolve(new Uint8Array(data)));
      }),
  });
  const errors = report.issues.messages.filter((m) => m.severity === 0);
  console.log(`${file}: ${report.issues.numErrors} errors` +
              errors.map((m) => `; ${m.code} ${m.message} ${m.pointer || ''}`).join(''));
  return report.issues.numErrors;
}

(async () => {
  let failed = 0;
  for (const file of process.argv.slice(2)) failed += (await validate(file)) > 0 ? 1 : 0;
  process.exit(failed > 0 ? 1 : 0);
})();
