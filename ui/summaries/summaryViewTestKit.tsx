/** Shared pieces of the summary view tests: a plain text area stands in for the Markdown editor. */
import type { MarkdownEditorProps } from '../editor';

export function FakeMarkdownEditor(props: MarkdownEditorProps) {
  return (
    <textarea
      aria-label="Summary text"
      defaultValue={props.defaultValue}
      style={{ fontFamily: props.font }}
      onChange={(event) => props.onChange(event.target.value)}
    />
  );
}
