// A table of many rows that stays fluid: the rows are sorted and filtered in memory, and only those in
// view (and a few around) are in the page; the body's scroll height is that of all of them.
import { h } from './dom.js';

const RowHeight = 32;
const Margin = 8;
const collator = new Intl.Collator('fr', { numeric: true, sensitivity: 'base' });

// columns: [{title, value(row) for sorting, cell(row) -> text or node, css, width (a grid track),
// narrow (its track on a phone; a column without one is hidden there by its css 'cache-etroit')}]; link(row): the row's address when a row opens a page.
export class VirtualGrid {
  constructor({ label, columns, link, key }) {
    this.columns = columns;
    this.link = link;
    this.key = key;
    this.all = [];
    this.shown = [];
    this.filter = null;
    this.sortColumn = null;
    this.descending = false;
    this.headers = columns.map((column, index) =>
      h('div', { role: 'columnheader', class: column.css || '' },
        h('button', { type: 'button', text: column.title, onclick: () => this.sortBy(index) })));
    this.spacer = h('div', { class: 'grille-espace', role: 'rowgroup' });
    this.body = h('div', { class: 'grille-corps', tabindex: '-1' }, this.spacer);
    this.body.addEventListener('scroll', () => this.render());
    this.spacer.addEventListener('keydown', (event) => this.moveFocus(event));
    this.element = h('div', { class: 'grille', role: 'table', 'aria-label': label },
      h('div', { class: 'grille-tete', role: 'row' }, this.headers), this.body);
    this.element.style.setProperty('--colonnes', columns.map((c) => c.width || '1fr').join(' '));
    this.element.style.setProperty('--colonnes-etroit',
      columns.filter((c) => c.narrow).map((c) => c.narrow).join(' '));
    this.resize = new ResizeObserver(() => this.render());
    this.resize.observe(this.body);
  }

  setRows(rows) {
    this.all = rows;
    this.sortRows();
    this.refresh();
  }

  setFilter(filter) {
    this.filter = filter;
    this.refresh();
  }

  // Puts back the row of the same key as Row, or adds it.
  updateRow(row) {
    const index = this.all.findIndex((old) => this.key(old) === this.key(row));
    if (index >= 0) this.all[index] = row;
    else this.all.push(row);
    this.sortRows();
    this.refresh();
  }

  sortBy(index) {
    this.descending = this.sortColumn === index ? !this.descending : false;
    this.sortColumn = index;
    this.headers.forEach((header, i) => {
      if (i === index) header.setAttribute('aria-sort', this.descending ? 'descending' : 'ascending');
      else header.removeAttribute('aria-sort');
    });
    this.sortRows();
    this.refresh();
  }

  sortRows() {
    if (this.sortColumn === null) return;
    const value = this.columns[this.sortColumn].value;
    const sign = this.descending ? -1 : 1;
    const keyed = this.all.map((row) => [value(row), row]);
    keyed.sort(([a], [b]) => sign * (typeof a === 'number' && typeof b === 'number'
      ? a - b : collator.compare(String(a ?? ''), String(b ?? ''))));
    this.all = keyed.map(([, row]) => row);
  }

  refresh() {
    this.shown = this.filter ? this.all.filter(this.filter) : this.all;
    this.spacer.style.height = this.shown.length * RowHeight + 'px';
    this.element.setAttribute('aria-rowcount', String(this.shown.length + 1));
    this.render();
  }

  render() {
    const first = Math.max(0, Math.floor(this.body.scrollTop / RowHeight) - Margin);
    const last = Math.min(this.shown.length,
      Math.ceil((this.body.scrollTop + (this.body.clientHeight || 600)) / RowHeight) + Margin);
    const rows = [];
    for (let i = first; i < last; i++) rows.push(this.rowElement(this.shown[i], i));
    // The row that has the focus keeps it when the rows are drawn again.
    const focused = this.spacer.contains(document.activeElement) ? document.activeElement.getAttribute('aria-rowindex') : null;
    this.spacer.replaceChildren(...rows);
    if (focused) this.spacer.querySelector(`[aria-rowindex="${focused}"]`)?.focus({ preventScroll: true });
  }

  rowElement(row, index) {
    const cells = this.columns.map((column) => {
      const content = column.cell(row);
      return h('div', { role: 'cell', class: column.css || '' }, content);
    });
    const props = { class: 'grille-ligne', role: 'row', 'aria-rowindex': String(index + 2) };
    const element = this.link ? h('a', { ...props, href: this.link(row) }, cells) : h('div', props, cells);
    element.style.top = index * RowHeight + 'px';
    return element;
  }

  // The first row's link takes the focus (from the search field, with the down arrow).
  focusFirst() {
    this.focusRow(0);
  }

  focusRow(index) {
    if (index < 0 || index >= this.shown.length) return;
    const top = index * RowHeight;
    if (top < this.body.scrollTop) this.body.scrollTop = top;
    else if (top + RowHeight > this.body.scrollTop + this.body.clientHeight) {
      this.body.scrollTop = top + RowHeight - this.body.clientHeight;
    }
    this.render();
    this.spacer.querySelector(`[aria-rowindex="${index + 2}"]`)?.focus();
  }

  // The arrows, Page up and down, Home and End move from row to row, drawing the rows they reach.
  moveFocus(event) {
    const index = Number(event.target.getAttribute('aria-rowindex')) - 2;
    const page = Math.max(1, Math.floor(this.body.clientHeight / RowHeight) - 1);
    const moves = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page };
    let target = null;
    if (event.key in moves) target = Math.min(this.shown.length - 1, Math.max(0, index + moves[event.key]));
    else if (event.key === 'Home') target = 0;
    else if (event.key === 'End') target = this.shown.length - 1;
    if (target === null || Number.isNaN(index)) return;
    event.preventDefault();
    this.focusRow(target);
  }
}
