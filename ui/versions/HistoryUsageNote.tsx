/** How much of its bound the project's version history fills, shown in the project's settings. */
import { useEffect, useState } from 'react';
import { mutedText } from '../kit/dialogParts';
import { historyUsage, type HistoryUsage } from './versionsApi';

export function sizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

export function usageText(usage: HistoryUsage): string {
  const versions = usage.versions === 1 ? '1 earlier version' : `${usage.versions} earlier versions`;
  return `${versions} kept, ${sizeText(usage.bytes)} of ${sizeText(usage.limit_bytes)}.`;
}

export function HistoryUsageNote({ folderPath }: { folderPath: string }) {
  const [usage, setUsage] = useState<HistoryUsage | null>(null);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    let current = true;
    historyUsage(folderPath).then(
      (reply) => current && setUsage(reply),
      () => current && setFailed(true),
    );
    return () => {
      current = false;
    };
  }, [folderPath]);

  return (
    <div className="space-y-1 text-sm">
      <p className={mutedText}>
        Every save keeps the version it replaces in the project&apos;s hidden .tessaly/history folder. Older versions thin
        out with age (all of today, one an hour for a week, one a day for a month, one a week after that), and the
        oldest go first when the history reaches its size limit.
      </p>
      <p data-testid="history-usage">{failed ? 'The history size could not be read.' : usage ? usageText(usage) : 'Reading...'}</p>
    </div>
  );
}
