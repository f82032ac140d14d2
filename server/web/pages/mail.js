// An e-mail the server prepared (dunning or statement of payments) as a ready draft for the mail
// program and as text to copy.
import { code, get } from './api.js';
import { h } from './dom.js';

function draftText(mail) {
  return [...mail.lignes, ...(mail.banque ? ['', mail.banque] : [])].join('\r\n');
}

export function mailSection(title, path, clientCode, idPrefix) {
  const body = h('div', {}, h('p', { text: 'Chargement…' }));
  const details = h('details', { class: 'courriel-bloc' }, h('summary', { text: title }), body);
  let loaded = false;
  details.addEventListener('toggle', async () => {
    if (!details.open || loaded) return;
    loaded = true;
    try {
      const mail = await get(path + code(clientCode));
      if (!mail) {
        body.replaceChildren(h('p', { text: 'Rien à envoyer pour ce client.' }));
        return;
      }
      const text = draftText(mail);
      const area = h('textarea', { id: idPrefix + '-texte', class: 'courriel', readOnly: true });
      area.value = text;
      const link = h('a', { text: 'Ouvrir le brouillon dans la messagerie' });
      link.href = 'mailto:' + encodeURIComponent(mail.adresse) + '?subject=' +
        encodeURIComponent(mail.objet) + '&body=' + encodeURIComponent(text);
      const copied = h('span', { class: 'compte', 'aria-live': 'polite' });
      const copy = h('button', { type: 'button', class: 'secondaire', text: 'Copier le texte', onclick: async () => {
        try {
          await navigator.clipboard.writeText(text);
          copied.textContent = 'copié';
        } catch {
          area.select();
          copied.textContent = 'sélectionné : Ctrl+C pour copier';
        }
      } });
      body.replaceChildren(
        h('p', {}, 'À : ', mail.adresse || '(pas d’adresse dans la base clients)', h('br'), 'Objet : ', mail.objet),
        h('p', { class: 'documents' }, link, copy, copied),
        h('label', {}, 'Texte du courriel', area));
    } catch (error) {
      body.replaceChildren(h('p', { class: 'erreur', text: error.message }));
    }
  });
  return details;
}
