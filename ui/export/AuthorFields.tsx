/**
 * `AuthorFields`: the author's name, pen name and contact lines that title pages, headers and
 * e-book metadata use. Settings holds the author's own; a project may set its own for one book,
 * where a blank field follows Settings (`placeholders` shows what it follows).
 */
import { FieldLabel, inputClass, mutedText } from '../kit/dialogParts';

export interface AuthorDetails {
  authorName: string;
  penName: string;
  authorContact: string;
}

interface AuthorFieldsProps {
  idPrefix: string;
  value: AuthorDetails;
  placeholders?: Partial<AuthorDetails>;
  onChange(change: Partial<AuthorDetails>): void;
}

export function AuthorFields({ idPrefix, value, placeholders = {}, onChange }: AuthorFieldsProps) {
  return (
    <div className="space-y-2">
      <div className="grid grid-cols-2 gap-2">
        <div className="space-y-1">
          <FieldLabel htmlFor={`${idPrefix}-author-name`}>Legal name</FieldLabel>
          <input
            id={`${idPrefix}-author-name`}
            className={inputClass}
            value={value.authorName}
            placeholder={placeholders.authorName ?? 'Ada Quill'}
            onChange={(event) => onChange({ authorName: event.target.value })}
          />
        </div>
        <div className="space-y-1">
          <FieldLabel htmlFor={`${idPrefix}-pen-name`}>Pen name</FieldLabel>
          <input
            id={`${idPrefix}-pen-name`}
            className={inputClass}
            value={value.penName}
            placeholder={placeholders.penName ?? 'Optional'}
            onChange={(event) => onChange({ penName: event.target.value })}
          />
        </div>
      </div>
      <div className="space-y-1">
        <FieldLabel htmlFor={`${idPrefix}-author-contact`}>Contact</FieldLabel>
        <textarea
          id={`${idPrefix}-author-contact`}
          className={inputClass}
          rows={3}
          value={value.authorContact}
          placeholder={placeholders.authorContact ?? 'Address, email and phone, one per line'}
          onChange={(event) => onChange({ authorContact: event.target.value })}
        />
      </div>
      <p className={mutedText}>
        Used on the title page of a standard manuscript (name and contact top left), in its running header (the
        surname of the pen name, else the legal name), and as the author of PDF and EPUB exports.
      </p>
    </div>
  );
}
