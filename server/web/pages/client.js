// A client's page: its address, debt and score, its note, its invoices with their payments, the
// forms that add a payment or an invoice, the removals, its statements and e-mails. Every change goes
// through the API; the page follows the changes made elsewhere.
import { api, code, get } from './api.js';
import { confirmRemoval } from './confirm.js';
import { clear, field, h } from './dom.js';
import { amountField, date, euros, fcfa, parseAmount, score, Statuts, today } from './format.js';
import { journalSection } from './journal.js';
import { mailSection } from './mail.js';

function money(amount, withFcfa) {
  return withFcfa ? [euros(amount), h('span', { class: 'fcfa', text: fcfa(amount) })] : euros(amount);
}

// Writes a refusal beside the field it is about (the API names it first, in quotes), else beside
// the form's button.
function showRefusal(message, errors) {
  const named = Object.keys(errors).find((name) => message.startsWith('"' + name + '"'));
  (errors[named] || errors.form).textContent = message;
}

function clearErrors(errors) {
  for (const error of Object.values(errors)) error.textContent = '';
}

function addressBlock(fiche) {
  if (!fiche) return h('p', { class: 'compte', text: 'Client absent de la base clients.' });
  const lines = [fiche.societe, fiche.adresse, fiche.ville, fiche.pays].filter(Boolean).join('\n');
  const phones = [fiche.telephone1, fiche.telephone2].filter(Boolean).join(' · ');
  return h('div', {},
    h('address', { class: 'adresse', text: lines }),
    phones ? h('p', {}, 'Tél. : ', phones) : null,
    fiche.email ? h('p', {}, 'E-mail : ', fiche.email) : null);
}

class ClientPage {
  constructor(main, clientCode, canChange) {
    this.main = main;
    this.code = clientCode;
    this.canChange = canChange;
    this.paiements = new Map();
    this.heading = h('h1', { tabindex: '-1' });
    this.figures = h('div', { class: 'chiffres' });
    this.address = h('div');
    this.noteArea = h('div');
    this.invoices = h('div');
    this.main.append(
      this.heading,
      h('div', { class: 'fiche' },
        h('section', { 'aria-label': 'Adresse' }, this.address),
        h('section', { 'aria-label': 'Situation' }, this.figures, h('h2', { text: 'Note' }), this.noteArea)),
      h('h2', { text: 'Documents' }), this.documents(),
      h('h2', { text: 'Factures' }), this.invoices);
    this.journal = journalSection(clientCode);
    if (canChange) {
      this.paymentForm = this.makePaymentForm();
      this.invoiceForm = this.makeInvoiceForm();
      this.main.append(h('h2', { text: 'Ajouter un paiement' }), this.paymentForm.form,
        h('h2', { text: 'Ajouter une facture' }), this.invoiceForm.form);
    }
    this.main.append(h('h2', { text: 'Historique du client' }), this.journal.element);
  }

  documents() {
    const file = encodeURIComponent(this.code);
    return h('div', {},
      h('p', { class: 'documents' },
        h('a', { href: '/api/releves/' + file + '.pdf', target: '_blank', rel: 'noopener', text: 'Relevé (PDF)' }),
        h('a', { href: '/api/releves/' + file + '.rtf', download: 'releve-' + this.code + '.rtf', text: 'Relevé (RTF)' })),
      mailSection('Courriel de relance', '/api/relances/', this.code, 'relance'),
      mailSection('Courriel du relevé des paiements', '/api/resumes/', this.code, 'resume'));
  }

  // The last load wins: a change seen while an older load is under way makes that one moot.
  async load() {
    const mine = this.loads = (this.loads || 0) + 1;
    const [client, fiche] = await Promise.all([
      get('/api/clients/' + code(this.code)),
      get('/api/clients/' + code(this.code) + '/fiche').catch(() => null),
    ]);
    if (mine !== this.loads) return;
    this.client = client;
    this.fiche = fiche;
    this.fcfa = Boolean(fiche && fiche.fcfa);
    this.render();
    this.main.dataset.pret = 'client';
    await this.loadPayments();
  }

  async loadPayments() {
    const mine = this.loads;
    const lists = await get('/api/clients/' + code(this.code) + '/paiements');
    if (mine !== this.loads) return;
    this.paiements = new Map(lists.map((list) => [list.numero, list.paiements]));
    this.renderInvoices();
    this.main.dataset.complet = this.code;
  }

  render() {
    const client = this.client;
    document.title = client.code + ' ' + (client.societe ?? '') + ' — Kestrune';
    this.heading.textContent = client.code + ' — ' + (client.societe ?? '(hors base clients)');
    const { word, css } = score(client.score);
    this.figures.replaceChildren(
      h('div', {}, 'Dette ', h('strong', { id: 'dette-client' }, money(client.dette, this.fcfa))),
      h('div', {}, 'Score ', h('span', { id: 'score-client', class: 'score ' + css, text: word })));
    this.address.replaceChildren(addressBlock(this.fiche));
    if (!this.editingNote) this.renderNote();
    this.renderInvoices();
    this.journal.refresh();
    if (this.paymentForm) this.paymentForm.update();
  }

  renderNote() {
    const shown = h('p', { class: 'note', id: 'note-client', text: this.client.note || '(pas de note)' });
    const edit = this.canChange ? h('button', { type: 'button', class: 'secondaire', id: 'modifier-note',
      text: 'Modifier la note', onclick: () => this.editNote() }) : null;
    this.noteArea.replaceChildren(shown, edit);
  }

  editNote() {
    this.editingNote = true;
    const input = h('textarea', { id: 'note-saisie', rows: 3, cols: 40 });
    input.value = this.client.note;
    const { wrap, error } = field('Note (Entrée enregistre, Échap annule)', input);
    const done = () => { this.editingNote = false; this.renderNote(); this.noteArea.querySelector('button')?.focus(); };
    const save = async () => {
      error.textContent = '';
      try {
        const saved = await api('PUT', '/api/clients/' + code(this.code) + '/note', { note: input.value });
        this.client.note = saved.note;
        done();
      } catch (failure) {
        error.textContent = failure.message;
      }
    };
    input.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' && !event.shiftKey) { event.preventDefault(); save(); }
      if (event.key === 'Escape') { event.preventDefault(); done(); }
    });
    this.noteArea.replaceChildren(wrap, h('div', { class: 'documents' },
      h('button', { type: 'button', text: 'Enregistrer la note', onclick: save }),
      h('button', { type: 'button', class: 'secondaire', text: 'Annuler', onclick: done })));
    input.focus();
  }

  // One block per invoice, its payments under it; a block out of view is not laid out, so that a
  // client with hundreds of invoices is drawn as fast as one with a few.
  renderInvoices() {
    const factures = this.client.factures;
    if (!factures.length) {
      this.invoices.replaceChildren(h('p', { text: 'Aucune facture.' }));
      return;
    }
    const cell = (props, ...content) => h('div', { role: 'cell', ...props }, ...content);
    const blocks = factures.map((facture) => h('div', { class: 'bloc-facture', role: 'rowgroup' },
      h('div', { class: 'ligne facture', role: 'row', 'data-facture': facture.numero },
        cell({ text: facture.numero }), cell({ text: date(facture.date) }),
        cell({ class: 'montant' }, money(facture.montant, this.fcfa)),
        cell({ class: 'statut-' + facture.statut, text: Statuts[facture.statut] ?? facture.statut }),
        cell({ class: 'montant' }, facture.reste === null ? '' : money(facture.reste, this.fcfa)),
        this.canChange ? cell({}, h('button', { type: 'button', class: 'danger', text: 'Supprimer',
          'aria-label': 'Supprimer la facture ' + facture.numero, onclick: () => this.removeInvoice(facture) })) : null),
      (this.paiements.get(facture.numero) ?? []).map((paiement) => h('div', { class: 'ligne paiement', role: 'row' },
        cell({ text: 'paiement ' + paiement.index }), cell({ text: date(paiement.date) }),
        cell({ class: 'montant' }, money(paiement.montant, this.fcfa)),
        cell({ class: 'note-paiement', text: paiement.note }),
        this.canChange ? cell({}, h('button', { type: 'button', class: 'secondaire', text: 'Supprimer',
          'aria-label': 'Supprimer le paiement ' + paiement.index + ' de ' + facture.numero,
          onclick: () => this.removePayment(facture, paiement) })) : null))));
    const header = h('div', { class: 'ligne tete', role: 'row' },
      [['Facture'], ['Date'], ['Montant', 'montant'], ['Statut'], ['Reste', 'montant']]
        .map(([t, css]) => h('div', { role: 'columnheader', text: t, class: css })),
      this.canChange ? h('div', { role: 'columnheader', text: 'Actions' }) : null);
    this.invoices.replaceChildren(h('div', { class: 'defilement' },
      h('div', { id: 'factures', class: 'factures' + (this.canChange ? ' avec-actions' : ''), role: 'table',
        'aria-label': 'Factures et paiements' }, header, blocks)));
  }

  async removeInvoice(facture) {
    const question = 'Supprimer la facture ' + facture.numero + ' du ' + date(facture.date) + ' (' +
      euros(facture.montant) + ') et ses paiements ?';
    if (!(await confirmRemoval(question, 'Supprimer la facture'))) return;
    try {
      await api('DELETE', '/api/factures/' + code(facture.numero));
      await this.load();
    } catch (error) {
      this.invoices.prepend(h('p', { class: 'erreur', role: 'alert', text: error.message }));
    }
  }

  async removePayment(facture, paiement) {
    const question = 'Supprimer le paiement ' + paiement.index + ' de la facture ' + facture.numero + ' (' +
      euros(paiement.montant) + ' du ' + date(paiement.date) + ') ?';
    if (!(await confirmRemoval(question, 'Supprimer le paiement'))) return;
    try {
      await api('DELETE', '/api/factures/' + code(facture.numero) + '/paiements/' + code(String(paiement.index)));
      await this.load();
    } catch (error) {
      this.invoices.prepend(h('p', { class: 'erreur', role: 'alert', text: error.message }));
    }
  }

  makePaymentForm() {
    const facture = h('select', { id: 'paiement-facture' });
    const day = h('input', { id: 'paiement-date', type: 'date', required: true });
    const amount = h('input', { id: 'paiement-montant', inputmode: 'decimal', autocomplete: 'off', required: true });
    const note = h('input', { id: 'paiement-note', autocomplete: 'off', maxlength: 200 });
    const fields = {
      facture: field('Facture', facture), date: field('Date', day),
      montant: field('Montant (€)', amount), note: field('Note', note),
    };
    const errors = Object.fromEntries(Object.entries(fields).map(([k, v]) => [k, v.error]));
    errors.form = h('span', { class: 'erreur', id: 'paiement-erreur', role: 'alert' });
    const submit = h('button', { type: 'submit', text: 'Enregistrer le paiement' });
    const form = h('form', { class: 'formulaire', id: 'formulaire-paiement', 'aria-label': 'Ajouter un paiement', novalidate: true },
      Object.values(fields).map((f) => f.wrap),
      h('div', { class: 'actions' }, submit, h('button', { type: 'reset', class: 'secondaire', text: 'Annuler' })), errors.form);
    const defaults = () => {
      const chosen = this.client.factures.find((f) => f.numero === facture.value);
      day.value = today();
      amount.value = chosen && chosen.reste !== null ? amountField(chosen.reste) : '';
      note.value = '';
    };
    const update = () => {
      const before = facture.value;
      const open = this.client.factures.filter((f) => f.statut !== 'paye');
      facture.replaceChildren(...(open.length ? open : this.client.factures).map((f) =>
        h('option', { value: f.numero, text: f.numero + ' — reste ' + euros(f.reste ?? f.montant) })));
      if ([...facture.options].some((o) => o.value === before)) facture.value = before;
      defaults();
    };
    facture.addEventListener('change', defaults);
    form.addEventListener('reset', (event) => { event.preventDefault(); clearErrors(errors); defaults(); });
    form.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') { event.preventDefault(); form.reset(); facture.focus(); }
    });
    form.addEventListener('submit', async (event) => {
      event.preventDefault();
      clearErrors(errors);
      const value = parseAmount(amount.value);
      if (Number.isNaN(value)) {
        errors.montant.textContent = 'un montant en euros est attendu, par exemple 1 750,40';
        amount.focus();
        return;
      }
      submit.disabled = true;
      this.saving = true;
      try {
        await api('POST', '/api/paiements', { facture: facture.value, date: day.value, montant: value, note: note.value });
        this.client = await get('/api/clients/' + code(this.code));
        this.render();
        this.main.dataset.paiements = String(Number(this.main.dataset.paiements || 0) + 1);
        facture.focus();
        await this.loadPayments();
      } catch (error) {
        showRefusal(error.message, errors);
      } finally {
        submit.disabled = false;
        this.saving = false;
      }
    });
    return { form, update };
  }

  makeInvoiceForm() {
    const numero = h('input', { id: 'facture-numero', autocomplete: 'off', placeholder: 'FA12345', required: true });
    const day = h('input', { id: 'facture-date', type: 'date', required: true });
    const amount = h('input', { id: 'facture-montant', inputmode: 'decimal', autocomplete: 'off', required: true });
    const fields = { numero: field('Numéro', numero), date: field('Date', day), montant: field('Montant TTC (€)', amount) };
    const errors = Object.fromEntries(Object.entries(fields).map(([k, v]) => [k, v.error]));
    errors.form = h('span', { class: 'erreur', id: 'facture-erreur', role: 'alert' });
    const form = h('form', { class: 'formulaire', id: 'formulaire-facture', 'aria-label': 'Ajouter une facture', novalidate: true },
      Object.values(fields).map((f) => f.wrap),
      h('div', { class: 'actions' }, h('button', { type: 'submit', text: 'Ajouter la facture' }),
        h('button', { type: 'reset', class: 'secondaire', text: 'Annuler' })), errors.form);
    const defaults = () => { numero.value = ''; amount.value = ''; day.value = today(); };
    defaults();
    form.addEventListener('reset', (event) => { event.preventDefault(); clearErrors(errors); defaults(); });
    form.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') { event.preventDefault(); form.reset(); numero.focus(); }
    });
    form.addEventListener('submit', async (event) => {
      event.preventDefault();
      clearErrors(errors);
      try {
        await api('POST', '/api/factures', { numero: numero.value.trim(), date: day.value, client: this.code,
          societe: this.client.societe ?? '', montant: parseAmount(amount.value) });
        defaults();
        await this.load();
      } catch (error) {
        showRefusal(error.message, errors);
      }
    });
    return { form };
  }
}

export async function showClient(main, { params, canChange, live }) {
  const page = new ClientPage(main, decodeURIComponent(params[0]), canChange);
  try {
    await page.load();
  } catch (error) {
    clear(main).append(h('h1', { text: 'Client introuvable' }), h('p', { class: 'erreur', text: error.message }));
    return () => {};
  }
  page.heading.focus();
  return live((changed) => {
    // A payment of this page reads the page again once saved: the news of it adds nothing.
    if ((changed === null || changed === page.code) && !page.saving) page.load().catch(() => {});
  });
}
