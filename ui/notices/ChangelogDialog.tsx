/** The change log, bundled with the interface, shown in the app through the Markdown preview. */
import { MarkdownPreview } from '../editor';
import { ModalFrame } from '../kit/dialogParts';
import { CHANGELOG_MARKDOWN } from './noticeLinks';

export function ChangelogDialog({ onClose }: { onClose(): void }) {
  return (
    <ModalFrame
      title="Changelog"
      closeTooltip="Close"
      onClose={onClose}
      width="max-w-2xl"
    >
      <div className="text-sm">
        <MarkdownPreview content={CHANGELOG_MARKDOWN} />
      </div>
    </ModalFrame>
  );
}
