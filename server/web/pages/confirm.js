// A confirmation that names what is about to go; Escape or "Annuler" keeps it.
import { h } from './dom.js';

export function confirmRemoval(question, action) {
  return new Promise((resolve) => {
    const cancel = h('button', { type: 'button', class: 'secondaire', text: 'Annuler' });
    const remove = h('button', { type: 'button', class: 'danger', text: action });
    const dialog = h('dialog', { 'aria-labelledby': 'question-confirmation' },
      h('p', { id: 'question-confirmation', text: question }),
      h('div', { class: 'actions' }, cancel, remove));
    const end = (answer) => {
      dialog.close();
      dialog.remove();
      resolve(answer);
    };
    cancel.addEventListener('click', () => end(false));
    remove.addEventListener('click', () => end(true));
    dialog.addEventListener('cancel', (event) => { event.preventDefault(); end(false); });
    document.body.append(dialog);
    dialog.showModal();
    cancel.focus();
  });
}
