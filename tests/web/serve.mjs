// A static file server on 127.0.0.1 for the games' pages, on a free port.
// The tests start one per run (startServer) and close it at the end.
//
// A request is looked up under each root in turn: the site first, then the
// test's own folder, so that a script written by a test is served from
// beside the page as a file of the site would be.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
};

// The file for a URL path under root, or null: never a path outside root.
function fileUnder(root, urlPath) {
  let name = decodeURIComponent(urlPath.split('?')[0]);
  if (name.endsWith('/')) name += 'index.html';
  const file = path.resolve(root, '.' + path.posix.normalize(name));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  try {
    return fs.statSync(file).isFile() ? file : null;
  } catch {
    return null;
  }
}

// Serves roots (folders, searched in order) until close(); resolves to
// {url, close} with url "http://127.0.0.1:PORT/".
export function startServer(roots) {
  const absolute = roots.map((r) => path.resolve(r));
  const server = http.createServer((request, response) => {
    let file = null;
    for (const root of absolute) {
      file = fileUnder(root, request.url);
      if (file) break;
    }
    if (!file) {
      response.writeHead(404, {'Content-Type': 'text/plain'});
      response.end('not found\n');
      return;
    }
    const type = TYPES[path.extname(file)] || 'application/octet-stream';
    response.writeHead(200, {'Content-Type': type, 'Cache-Control': 'no-store'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      resolve({
        url: `http://127.0.0.1:${port}/`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}
