/**
 * The "Book" section of the project settings: the author's details for this book (blank follows
 * Settings) and the e-book cover.
 */
import { ImagePlus, Trash2 } from 'lucide-react';
import { openDialog } from '../api/host';
import { AuthorFields } from '../export';
import { buttonClass, mutedText, Section } from '../kit/dialogParts';
import type { ProjectSettingsState } from './useProjectSettings';

export function ProjectBookSection({ state }: { state: ProjectSettingsState }) {
  const { form, update, cover } = state;
  const pickCover = async () => {
    const chosen = await openDialog({
      directory: false,
      multiple: false,
      title: 'Choose a cover picture',
      filters: [{ name: 'JPEG or PNG picture', extensions: ['jpg', 'jpeg', 'png'] }],
    }).catch(() => null);
    if (typeof chosen === 'string' && chosen) await state.changeCover(chosen);
  };
  const follows = 'From Settings';
  return (
    <Section title="Book">
      <AuthorFields
        idPrefix="project"
        value={{ authorName: form.authorName, penName: form.penName, authorContact: form.authorContact }}
        placeholders={{ authorName: follows, penName: follows, authorContact: follows }}
        onChange={update}
      />
      <div className="space-y-1">
        <div className="text-sm font-medium">Cover</div>
        <p className={mutedText}>
          {cover ? `The e-book opens with ${cover}, kept in the project folder.` : 'No cover: the e-book opens with its title page.'}
        </p>
        <div className="flex gap-2">
          <button type="button" className={buttonClass} onClick={() => void pickCover()}>
            <ImagePlus size={14} aria-hidden />
            {cover ? 'Change cover...' : 'Choose cover...'}
          </button>
          {cover && (
            <button type="button" className={buttonClass} onClick={() => void state.changeCover(null)}>
              <Trash2 size={14} aria-hidden />
              Remove cover
            </button>
          )}
        </div>
      </div>
    </Section>
  );
}
