/** The summary children of an expanded chapter row in the navigator. */
import { Trash2 } from 'lucide-react';
import type { SummaryActions } from './summaryActions';
import type { SummaryScope } from './summaryScope';

export interface SummaryTreeChildrenProps {
  chapter: { filename: string; title: string };
  view: string;
  scope: SummaryScope;
  actions: Pick<
    SummaryActions,
    'openChapterSummary' | 'openSceneSummary' | 'toggleSceneList' | 'deleteChapterSummary' | 'deleteSceneSummary'
  >;
}

const rowClass = 'group flex items-center rounded pr-1 text-sm';
const entryClass = 'min-w-0 flex-1 truncate px-2 py-0.5 text-left hover:text-ink';
const binClass =
  'rounded p-0.5 text-muted opacity-0 group-hover:opacity-100 focus:opacity-100 hover:text-rose-400';

function highlight(active: boolean) {
  return active
    ? 'bg-brand/20 text-ink'
    : 'text-muted hover:bg-surface';
}

export function SummaryTreeChildren({ chapter, view, scope, actions }: SummaryTreeChildrenProps) {
  const file = chapter.filename;
  const list = scope.sceneLists[file];
  const listOpen = scope.expandedSceneLists.has(file);
  const chapterSummaryShown = view === 'chapter_summary' && scope.summaryChapter === file;

  return (
    <ul className="ml-3 border-l border-line pl-1">
      <li className={`${rowClass} ${highlight(chapterSummaryShown)}`}>
        <button
          type="button"
          className={entryClass}
          title="AI-generated continuity brief for this chapter"
          aria-current={chapterSummaryShown ? 'page' : undefined}
          onClick={() => actions.openChapterSummary(file)}
        >
          Chapter Summary
        </button>
        <button
          type="button"
          className={binClass}
          title="Delete chapter summary (keeps the chapter)"
          aria-label="Delete chapter summary"
          onClick={() => void actions.deleteChapterSummary(chapter)}
        >
          <Trash2 size={12} aria-hidden="true" />
        </button>
      </li>
      <li>
        <button
          type="button"
          className={`${entryClass} w-full rounded text-sm ${highlight(false)}`}
          title="Per-scene AI summaries (click to expand)"
          aria-expanded={listOpen}
          onClick={() => actions.toggleSceneList(file)}
        >
          <span className="mr-1 inline-block w-3 font-mono text-xs" aria-hidden="true">
            {listOpen ? 'v' : '>'}
          </span>
          Scene Summaries
          {list && list.length > 0 && <span className="ml-1 text-xs">({list.length})</span>}
        </button>
        {listOpen && (
          <ul className="ml-3 border-l border-line pl-1">
            {list === undefined ? (
              <li className="px-2 py-0.5 text-xs text-muted">Loading...</li>
            ) : list.length === 0 ? (
              <li className="px-2 py-0.5 text-xs text-muted">
                No scene summaries yet. Use the toolbar's Generate Scene Summaries button.
              </li>
            ) : (
              list.map((scene) => {
                const shown =
                  view === 'scene_summary' && scope.summaryScene?.chapter === file && scope.summaryScene.index === scene.index;
                return (
                  <li key={scene.index} className={`${rowClass} ${highlight(shown)}`}>
                    <button
                      type="button"
                      className={entryClass}
                      title={`Scene ${scene.index}: ${scene.title}`}
                      aria-current={shown ? 'page' : undefined}
                      onClick={() => actions.openSceneSummary(file, scene.index)}
                    >
                      Scene {scene.index} — {scene.title}
                    </button>
                    <button
                      type="button"
                      className={binClass}
                      title={`Delete scene ${scene.index} summary`}
                      aria-label={`Delete scene ${scene.index} summary`}
                      onClick={() => void actions.deleteSceneSummary(file, scene.index)}
                    >
                      <Trash2 size={12} aria-hidden="true" />
                    </button>
                  </li>
                );
              })
            )}
          </ul>
        )}
      </li>
    </ul>
  );
}
