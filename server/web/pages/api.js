// The JSON API, with the session's CSRF token on every change. A call answered 401 sends the user
// back to the sign-in.
let csrf = '';
let signedOut = () => {};

export function setCsrf(token) { csrf = token; }
export function onSignedOut(handler) { signedOut = handler; }

export class ApiError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

export async function api(method, path, body) {
  const options = { method, headers: {}, credentials: 'same-origin' };
  if (body !== undefined) {
    options.headers['Content-Type'] = 'application/json';
    options.body = JSON.stringify(body);
  }
  if (method !== 'GET') options.headers['X-CSRF-Token'] = csrf;
  let reply;
  try {
    reply = await fetch(path, options);
  } catch {
    throw new ApiError(0, 'le serveur ne répond pas');
  }
  const text = await reply.text();
  let data = null;
  try {
    data = text ? JSON.parse(text) : null;
  } catch {
    data = null;
  }
  if (!reply.ok) {
    if (reply.status === 401 && path !== '/api/session') signedOut();
    throw new ApiError(reply.status, (data && data.erreur) || 'erreur ' + reply.status);
  }
  return data;
}

export const get = (path) => api('GET', path);
export const code = (text) => encodeURIComponent(text);
