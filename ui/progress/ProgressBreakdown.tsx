import type { ReactNode } from 'react';
import type { ProgressSummary } from './progressApi';
import { grouped, notesDetail, outlineDetail, outlineRight, plural, segmentLines, targetText, weightLine } from './progressText';

function Row({ label, right, weight, detail }: { label: string; right: string; weight: number; detail: string }) {
  return (
    <div>
      <div className="flex items-baseline justify-between gap-2">
        <span className="font-medium text-ink">{label}</span>
        <span className="text-ink">{right}</span>
      </div>
      <div className="text-muted">{weightLine(weight, detail)}</div>
    </div>
  );
}

function ProfilesBlock({ profiles }: { profiles: ProgressSummary['profiles'] }): ReactNode {
  return (
    <div>
      <div className="flex items-baseline justify-between gap-2">
        <span className="font-medium text-ink">Profiles</span>
        <span className="text-muted">{profiles.weight > 0 ? `${Math.round(profiles.weight)}% weight` : 'info only'}</span>
      </div>
      {profiles.subsegments.map((segment) => {
        const [line, unresolved] = segmentLines(segment);
        return (
          <div key={segment.name} className="text-muted">
            <div>{line}</div>
            {unresolved && <div className="pl-3 text-dim">{unresolved}</div>}
          </div>
        );
      })}
    </div>
  );
}

/** The completion breakdown: manuscript, outline, profiles and notes with their weights. */
export function ProgressBreakdown({ summary }: { summary: ProgressSummary }) {
  const { manuscript, outline, notes } = summary;
  return (
    <div className="space-y-2.5">
      <Row
        label="Manuscript"
        right={`${grouped(manuscript.actual_words)} / ${targetText(manuscript.target_words)}`}
        weight={manuscript.weight}
        detail={plural(manuscript.chapter_count, 'chapter')}
      />
      <Row label="Outline" right={outlineRight(outline)} weight={outline.weight} detail={outlineDetail(outline)} />
      <ProfilesBlock profiles={summary.profiles} />
      <Row label="Notes" right={notes.present ? 'present' : '-no entry-'} weight={notes.weight} detail={notesDetail(notes.file_count)} />
    </div>
  );
}
