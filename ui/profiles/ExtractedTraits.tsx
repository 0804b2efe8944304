/** The traits an "Extract Traits" answer found, each with a button that adds it to the open profile as a trait block. */
import { useState } from 'react';
import type { ExtractedTrait } from './profileChatApi';

interface ExtractedTraitsProps {
  traits: ExtractedTrait[];
  /** The trait sections of the open profile's type, by key. */
  sectionKeys: ReadonlySet<string>;
  onAdd(trait: ExtractedTrait): void;
}

export function ExtractedTraits({ traits, sectionKeys, onAdd }: ExtractedTraitsProps) {
  const [added, setAdded] = useState<ReadonlySet<number>>(new Set());
  const addable = traits.map((trait, index) => ({ trait, index })).filter(({ trait }) => sectionKeys.has(trait.section_key));
  if (addable.length === 0) return null;
  return (
    <ul className="mt-1.5 space-y-1" aria-label="Extracted traits">
      {addable.map(({ trait, index }) => (
        <li key={index} className="flex items-center gap-2 rounded border border-line px-2 py-1 text-xs">
          <span className="min-w-0 flex-1 truncate" title={`${trait.trait} [${trait.importance}]: ${trait.description}`}>
            <span className="font-medium">{trait.trait}</span> <span className="text-muted">[{trait.importance}]</span>
          </span>
          {added.has(index) ? (
            <span className="text-ok">Added ✓</span>
          ) : (
            <button
              type="button"
              className="btn shrink-0 px-2 py-0.5 text-xs"
              title={`Add "${trait.trait}" to ${trait.section_heading} as a trait block`}
              onClick={() => {
                onAdd(trait);
                setAdded((was) => new Set([...was, index]));
              }}
            >
              Add to {trait.section_heading}
            </button>
          )}
        </li>
      ))}
    </ul>
  );
}
