/** `ImportanceHelpPopover`: what a trait's importance level means, with the guide's example for its section. */
import { guideExample, importanceGuide } from './importanceGuide';
import { levelLabel, type ImportanceLevel } from './profileTypes';
import { Popover } from './Popover';

export function ImportanceHelpPopover({ level, sectionKey, onClose }: { level: string; sectionKey: string; onClose(): void }) {
  const entry = importanceGuide[level as ImportanceLevel];
  const example = guideExample(level, sectionKey);
  return (
    <Popover title={`${levelLabel(level)} Importance`} onClose={onClose}>
      {entry && <p className="font-medium text-ink">{entry.summary}</p>}
      {entry && <p>{entry.detail}</p>}
      {example && (
        <div>
          <p className="font-medium text-ink">Example for this section:</p>
          <p className="whitespace-pre-line">{example}</p>
        </div>
      )}
    </Popover>
  );
}
