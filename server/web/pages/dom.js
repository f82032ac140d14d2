// Elements built from parts: every text given is set as text, never read as markup.
export function h(tag, props = {}, ...children) {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(props)) {
    if (value === undefined || value === null || value === false) continue;
    if (name === 'class') element.className = value;
    else if (name === 'text') element.textContent = value;
    else if (name.startsWith('on')) element.addEventListener(name.slice(2), value);
    else if (name in element && typeof value !== 'string') element[name] = value;
    else element.setAttribute(name, value === true ? '' : value);
  }
  append(element, children);
  return element;
}

export function append(parent, children) {
  for (const child of children.flat()) {
    if (child === undefined || child === null || child === false) continue;
    parent.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return parent;
}

// A field with its label and the place where a refusal is written beside it.
export function field(labelText, input, extraClass = '') {
  const error = h('span', { class: 'erreur', id: input.id + '-erreur', 'aria-live': 'polite' });
  input.setAttribute('aria-describedby', error.id);
  return { wrap: h('div', { class: 'champ ' + extraClass }, h('label', {}, labelText, input), error), error };
}

export function clear(element) {
  element.replaceChildren();
  return element;
}
