/**
 * In-text search of the rendered manuscript: every occurrence of a text (any case, taken
 * literally) is wrapped in a highlight; clearing puts the plain text back.
 */

export const HIGHLIGHT_CLASS = 'reader-match';
export const CURRENT_CLASS = 'reader-match-current';

/** Removes every highlight under `root`, restoring plain text. */
export function clearHighlights(root: HTMLElement): void {
  const marks = root.querySelectorAll(`mark.${HIGHLIGHT_CLASS}`);
  const parents = new Set<Node>();
  for (const mark of marks) {
    const parent = mark.parentNode;
    if (!parent) continue;
    parent.replaceChild(document.createTextNode(mark.textContent ?? ''), mark);
    parents.add(parent);
  }
  for (const parent of parents) parent.normalize();
}

/** Highlights every occurrence of `text` under `root`; returns the highlights in order. */
export function highlightAll(root: HTMLElement, text: string): HTMLElement[] {
  clearHighlights(root);
  if (!text.trim()) return [];
  const needle = text.toLowerCase();
  const nodes: Text[] = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) nodes.push(node as Text);

  const marks: HTMLElement[] = [];
  for (const node of nodes) {
    const value = node.data;
    const lower = value.toLowerCase();
    // Lower-casing keeps lengths for the texts a manuscript holds; where it would not, skip.
    if (lower.length !== value.length) continue;
    let at = lower.indexOf(needle);
    if (at < 0) continue;
    const pieces = document.createDocumentFragment();
    let copied = 0;
    while (at >= 0) {
      if (at > copied) pieces.append(value.slice(copied, at));
      const mark = document.createElement('mark');
      mark.className = HIGHLIGHT_CLASS;
      mark.textContent = value.slice(at, at + needle.length);
      pieces.append(mark);
      marks.push(mark);
      copied = at + needle.length;
      at = lower.indexOf(needle, copied);
    }
    if (copied < value.length) pieces.append(value.slice(copied));
    node.replaceWith(pieces);
  }
  return marks;
}

/** Marks the highlight at `index` as the current one (and no other). */
export function markCurrent(marks: readonly HTMLElement[], index: number): void {
  marks.forEach((mark, i) => mark.classList.toggle(CURRENT_CLASS, i === index));
}
