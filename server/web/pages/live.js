// Follows the changes of the ledger: a request held by the server until a client changes (long
// polling), then asked again. Listeners get each changed client's code, or null when everything
// may have changed (the server restarted, or too much changed while the page was away).
import { ApiError, get } from './api.js';

const listeners = new Set();
let running = false;
let generation = 0;

export function listen(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function tell(code) {
  for (const listener of [...listeners]) listener(code);
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function start(status) {
  if (running) return;
  running = true;
  const mine = ++generation;
  let since = null;
  while (running && mine === generation) {
    try {
      const answer = await get('/api/changements' + (since === null ? '' : '?depuis=' + since));
      if (mine !== generation) return;
      if (since !== null) {
        if (answer.tout) tell(null);
        else for (const client of answer.clients) tell(client);
      }
      since = answer.numero;
      status('');
    } catch (error) {
      if (error instanceof ApiError && error.status === 401) break;
      status('mises à jour en direct interrompues : nouvel essai dans 3 s');
      await pause(3000);
    }
  }
  if (mine === generation) running = false;
}

export function stop() {
  running = false;
  generation++;
}
