import { useRef, useState, type KeyboardEvent } from 'react';
import { X } from 'lucide-react';
import { committedTag } from './planningForm';

interface TagListInputProps {
  tags: string[];
  onAdd(tag: string): void;
  onRemove(index: number): void;
  placeholder?: string;
  /** The input's accessible name. */
  label: string;
}

/** Chips for a list of names, and an input that adds one on Enter, "," or leaving it. */
export function TagListInput({ tags, onAdd, onRemove, placeholder = 'Type and press Enter', label }: TagListInputProps) {
  const [typed, setTyped] = useState('');
  const input = useRef<HTMLInputElement>(null);

  const commit = () => {
    const tag = committedTag(tags, typed);
    if (tag !== null) onAdd(tag);
    setTyped('');
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter' || event.key === ',') {
      event.preventDefault();
      commit();
    } else if (event.key === 'Backspace' && typed === '' && tags.length > 0) {
      onRemove(tags.length - 1);
    }
  };

  return (
    <div
      className="flex min-h-10 w-full cursor-text flex-wrap items-center gap-1.5 rounded-[0.45rem] border border-line bg-surface px-2 py-1.5 focus-within:border-brand"
      onClick={() => input.current?.focus()}
    >
      {tags.map((tag, index) => (
        <span key={`${index}-${tag}`} className="flex items-center gap-1 rounded-full bg-indigo-500/15 py-0.5 pr-1 pl-2.5 text-sm text-ink">
          {tag}
          <button
            type="button"
            title={`Remove ${tag}`}
            aria-label={`Remove ${tag}`}
            onClick={(event) => {
              event.stopPropagation();
              onRemove(index);
            }}
            className="rounded-full p-0.5 text-muted hover:bg-surface hover:text-ink"
          >
            <X size={12} />
          </button>
        </span>
      ))}
      <input
        ref={input}
        aria-label={label}
        value={typed}
        placeholder={tags.length === 0 ? placeholder : undefined}
        onChange={(event) => setTyped(event.target.value)}
        onKeyDown={onKeyDown}
        onBlur={commit}
        className="min-w-[8rem] flex-1 bg-transparent px-1 py-0.5 text-sm text-ink outline-none placeholder:text-dim"
      />
    </div>
  );
}
