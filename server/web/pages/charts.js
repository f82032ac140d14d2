// Bar charts drawn as SVG elements, their texts set as text. Values are whole cents.
import { euros } from './format.js';

const Ns = 'http://www.w3.org/2000/svg';

function svg(tag, attributes = {}, text) {
  const element = document.createElementNS(Ns, tag);
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, String(value));
  if (text !== undefined) element.textContent = text;
  return element;
}

// bars: [{label, parts: [{cents, css, name}]}], stacked; title: what the chart shows.
export function barChart(title, bars) {
  const width = 900;
  const height = 300;
  const left = 110;
  const bottom = 40;
  const top = 20;
  const biggest = Math.max(1, ...bars.map((bar) => bar.parts.reduce((sum, p) => sum + Math.max(0, p.cents), 0)));
  const chart = svg('svg', { class: 'graphique', viewBox: `0 0 ${width} ${height}`, role: 'img', 'aria-label': title });
  chart.append(svg('title', {}, title));
  const plotHeight = height - top - bottom;
  for (let i = 0; i <= 4; i++) {
    const y = top + plotHeight - (plotHeight * i) / 4;
    chart.append(svg('line', { class: 'axe', x1: left, x2: width - 10, y1: y, y2: y, 'stroke-opacity': i ? 0.25 : 1 }));
    chart.append(svg('text', { x: left - 6, y: y + 4, 'text-anchor': 'end' }, euros(Math.round((biggest * i) / 4) / 100)));
  }
  const slot = (width - left - 10) / Math.max(1, bars.length);
  bars.forEach((bar, index) => {
    const x = left + index * slot + slot * 0.15;
    let y = top + plotHeight;
    for (const part of bar.parts) {
      const h = (plotHeight * Math.max(0, part.cents)) / biggest;
      y -= h;
      const rect = svg('rect', { class: part.css, x, y, width: slot * 0.7, height: Math.max(0, h) });
      rect.append(svg('title', {}, bar.label + ' — ' + part.name + ' : ' + euros(part.cents / 100)));
      chart.append(rect);
    }
    chart.append(svg('text', { x: x + slot * 0.35, y: height - bottom + 16, 'text-anchor': 'middle' }, bar.label));
  });
  return chart;
}
