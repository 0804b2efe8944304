/**
 * Scene-break lines (`---`, `***` and longer) get the line class `cm-hr-line`, drawn as a faint
 * rule. Only the visible lines are examined, so long chapters cost nothing off screen.
 */
import { RangeSetBuilder, type Extension } from '@codemirror/state';
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from '@codemirror/view';

export const HR_LINE = /^\s*(?:-{3,}|\*{3,})\s*$/;

export function isHrLine(text: string): boolean {
  return HR_LINE.test(text);
}

const hrLine = Decoration.line({ class: 'cm-hr-line' });

function visibleRuleLines(view: EditorView): DecorationSet {
  const builder = new RangeSetBuilder<Decoration>();
  const { doc } = view.state;
  let next = 0;
  for (const { from, to } of view.visibleRanges) {
    for (let pos = Math.max(from, next); pos <= to; ) {
      const line = doc.lineAt(pos);
      if (isHrLine(line.text)) builder.add(line.from, line.from, hrLine);
      pos = next = line.to + 1;
    }
  }
  return builder.finish();
}

export const hrLinePlugin = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = visibleRuleLines(view);
    }
    update(update: ViewUpdate) {
      if (update.docChanged || update.viewportChanged) this.decorations = visibleRuleLines(update.view);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);

const HR_COLOUR = 'rgba(99, 102, 241, 0.45)';

const hrLineStyle = EditorView.baseTheme({
  '.cm-line.cm-hr-line': {
    position: 'relative',
    color: HR_COLOUR,
  },
  '.cm-line.cm-hr-line::after': {
    content: '""',
    position: 'absolute',
    left: '0',
    right: '0',
    top: '50%',
    height: '1px',
    backgroundColor: HR_COLOUR,
    pointerEvents: 'none',
  },
});

export function hrLineDecoration(): Extension {
  return [hrLinePlugin, hrLineStyle];
}
