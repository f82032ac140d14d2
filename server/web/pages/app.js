// The browser workstation: the sign-in, the header with the user's name and role, and the pages,
// one per address after '#'.
import { api, ApiError, onSignedOut, setCsrf } from './api.js';
import { clear, field, h } from './dom.js';
import * as live from './live.js';
import { showBalance } from './balance.js';
import { showClient } from './client.js';
import { showClients } from './clients.js';
import { showEcheances } from './echeances.js';
import { showHistorique } from './historique.js';
import { showSituations } from './situations.js';

const Pages = [
  [/^#\/clients$/, showClients, 'Clients'],
  [/^#\/client\/([^/]+)$/, showClient, 'Client'],
  [/^#\/echeances$/, showEcheances, 'Échéances'],
  [/^#\/situations$/, showSituations, 'Situations'],
  [/^#\/balance$/, showBalance, 'Balance âgée'],
  [/^#\/historique$/, showHistorique, 'Historique'],
];

const main = document.getElementById('contenu');
const liveStatus = document.getElementById('etat-direct');
let session = null;
let leavePage = () => {};
let showing = 0;

function showUser() {
  const signedIn = session !== null;
  document.getElementById('navigation').hidden = !signedIn;
  document.getElementById('utilisateur').hidden = !signedIn;
  document.getElementById('utilisateur-nom').textContent = signedIn ? session.nom : '';
  document.getElementById('utilisateur-role').textContent = signedIn ? session.role : '';
}

function signInPage(message = '') {
  leavePage();
  leavePage = () => {};
  live.stop();
  session = null;
  setCsrf('');
  showUser();
  document.title = 'Connexion — Kestrune';
  const name = h('input', { id: 'connexion-nom', autocomplete: 'username', required: true });
  const password = h('input', { id: 'connexion-mot-de-passe', type: 'password', autocomplete: 'current-password', required: true });
  const error = h('p', { class: 'erreur', id: 'connexion-erreur', role: 'alert', text: message });
  const form = h('form', { class: 'connexion', 'aria-label': 'Connexion', novalidate: true },
    h('h1', { text: 'Connexion' }), field('Nom', name).wrap, field('Mot de passe', password).wrap,
    h('button', { type: 'submit', text: 'Se connecter' }), error);
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    error.textContent = '';
    try {
      signedIn(await api('POST', '/api/session', { nom: name.value, mot_de_passe: password.value }));
    } catch (failure) {
      error.textContent = failure.message;
      password.select();
    }
  });
  clear(main).append(form);
  delete main.dataset.pret;
  name.focus();
}

function signedIn(opened) {
  session = opened;
  setCsrf(opened.csrf);
  showUser();
  live.start((text) => { liveStatus.textContent = text; });
  if (!/^#\/(client|clients|echeances|situations|balance|historique)\b/.test(location.hash)) {
    location.hash = '#/clients';
  }
  route();
}

async function route() {
  if (session === null) return;
  const hash = location.hash || '#/clients';
  const found = Pages.find(([pattern]) => pattern.test(hash));
  if (!found) {
    location.hash = '#/clients';
    return;
  }
  const [pattern, show, title] = found;
  leavePage();
  leavePage = () => {};
  const mine = ++showing;
  clear(main);
  delete main.dataset.pret;
  document.title = title + ' — Kestrune';
  for (const link of document.querySelectorAll('#navigation a')) {
    if (hash.startsWith(link.getAttribute('href'))) link.setAttribute('aria-current', 'page');
    else link.removeAttribute('aria-current');
  }
  const listeners = [];
  const context = {
    params: hash.match(pattern).slice(1),
    canChange: session.role !== 'lecture',
    live: (listener) => { const stop = live.listen(listener); listeners.push(stop); return () => stop(); },
  };
  try {
    const leave = await show(main, context);
    const stopAll = () => { listeners.forEach((stop) => stop()); if (leave) leave(); };
    if (mine === showing) leavePage = stopAll;
    else stopAll();
  } catch (failure) {
    listeners.forEach((stop) => stop());
    if (mine === showing && !(failure instanceof ApiError && failure.status === 401)) {
      main.append(h('p', { class: 'erreur', role: 'alert', text: failure.message }));
    }
  }
}

document.getElementById('deconnexion').addEventListener('click', async () => {
  try {
    await api('DELETE', '/api/session');
  } catch {
    // Signed out either way: the page forgets the session.
  }
  signInPage('Vous êtes déconnecté.');
});

onSignedOut(() => signInPage('Session terminée : connectez-vous à nouveau.'));
window.addEventListener('hashchange', route);

api('GET', '/api/session').then(signedIn, () => signInPage());
