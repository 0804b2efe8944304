/** One choice of the editor's display font: a label and its CSS font-family list. */
export interface EditorFont {
  label: string;
  value: string;
}

/** The fonts offered for the editor; the first is the default. Display only, never stored. */
export const editorFonts: readonly EditorFont[] = [
  { label: 'Georgia', value: "'Georgia', serif" },
  { label: 'Times New Roman', value: "'Times New Roman', serif" },
  { label: 'Segoe UI', value: "'Segoe UI', sans-serif" },
  { label: 'Arial', value: "'Arial', sans-serif" },
  { label: 'Courier New', value: "'Courier New', monospace" },
];
