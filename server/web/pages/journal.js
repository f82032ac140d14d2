// The client's changes as the journal of changes kept them, newest first, read when opened.
import { code, get } from './api.js';
import { h } from './dom.js';

const Commands = {
  ADDFACTURE: 'facture ajoutée', SUPPRFACTURE: 'facture supprimée', ADDPAIEMENT: 'paiement ajouté',
  SUPPRPAIEMENT: 'paiement supprimé', SETNOTECLIENT: 'note modifiée', relance: 'relance envoyée',
};

export function journalSection(clientCode) {
  const list = h('ol', { class: 'journal', id: 'journal-client', reversed: true });
  const details = h('details', {}, h('summary', { id: 'journal-ouvrir', text: 'Modifications (journal)' }), list);
  const load = async () => {
    try {
      const lines = await get('/api/clients/' + code(clientCode) + '/journal');
      list.replaceChildren(...(lines.length ? lines.map((line) => h('li', {},
        line.moment.slice(0, 19), ' — ', line.qui, ' — ', Commands[line.commande] ?? line.commande,
        line.facture ? ' ' + line.facture : '', ' : ', line.avant, ' → ', line.apres))
        : [h('li', { text: 'Aucune modification dans le journal.' })]));
    } catch (error) {
      list.replaceChildren(h('li', { class: 'erreur', text: error.message }));
    }
  };
  details.addEventListener('toggle', () => { if (details.open) load(); });
  return { element: details, refresh: () => { if (details.open) load(); } };
}
