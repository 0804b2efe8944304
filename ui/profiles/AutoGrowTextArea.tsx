/** `AutoGrowTextArea`: a text area that grows with its text, never scrolls and cannot be resized by hand. */
import { useLayoutEffect, useRef } from 'react';

interface AutoGrowTextAreaProps {
  value: string;
  onChange(value: string): void;
  placeholder?: string;
  minRows?: number;
  dataField?: string;
  label?: string;
  onFocus?(): void;
}

export function AutoGrowTextArea({ value, onChange, placeholder, minRows = 2, dataField, label, onFocus }: AutoGrowTextAreaProps) {
  const area = useRef<HTMLTextAreaElement>(null);
  useLayoutEffect(() => {
    const node = area.current;
    if (!node) return;
    node.style.height = 'auto';
    node.style.height = `${Math.max(node.scrollHeight, minRows * 20 + 12)}px`;
  }, [value, minRows]);
  return (
    <textarea
      ref={area}
      className="field resize-none overflow-hidden text-sm leading-5"
      value={value}
      placeholder={placeholder}
      aria-label={label}
      data-pb-field={dataField}
      rows={minRows}
      onFocus={onFocus}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}
