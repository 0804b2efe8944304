/**
 * `ContextPicker`: the box in the Writing Companion where the author attaches profiles, chapter
 * and scene summaries and the two fixed notes as context chips. A profile is configured (which
 * slices it carries) before it is attached.
 */
import type { ReactNode } from 'react';
import type { ChipKindId } from '../api/records';
import { chipKind, profileTabKinds } from './chipKinds';
import { chapterLabel, fixedNotes, sceneLabel } from './chipMaking';
import { IncludeOptionsHelpDialog } from './IncludeOptionsHelpDialog';
import { IncludeOptionsPanel } from './IncludeOptionsPanel';
import { useContextPicker, type ContextPickerInputs, type ContextPickerModel, type PickerTab } from './useContextPicker';

export type ContextPickerProps = ContextPickerInputs;

const tabs: { id: PickerTab; label: string; kind: ChipKindId }[] = [
  ...profileTabKinds.map((id) => ({ id, label: chipKind(id).label, kind: id })),
  { id: 'chapter_summary', label: 'Chapter Summary', kind: 'chapter_summary' },
  { id: 'scene_summary', label: 'Scene Summary', kind: 'scene_summary' },
  { id: 'notes', label: 'Notes', kind: 'note' },
];

function Entry({ label, attached, loading, dot, onClick }: { label: ReactNode; attached: boolean; loading: boolean; dot?: string; onClick(): void }) {
  return (
    <li>
      <button
        type="button"
        disabled={attached || loading}
        onClick={onClick}
        className="flex w-full items-center gap-2 rounded px-2 py-1 text-left text-sm hover:bg-surface disabled:cursor-default disabled:hover:bg-transparent"
      >
        {dot && <span aria-hidden className={`h-2 w-2 shrink-0 rounded-full ${dot}`} />}
        <span className={`min-w-0 flex-1 truncate ${attached ? 'opacity-50' : ''}`}>{loading ? 'Adding...' : label}</span>
        {attached && <span className="text-ok">✓</span>}
      </button>
    </li>
  );
}

const Muted = ({ children }: { children: ReactNode }) => <p className="px-2 py-1 text-xs text-muted">{children}</p>;

function TabList({ picker }: { picker: ContextPickerModel }) {
  const { tab } = picker;
  if (tab === 'notes') {
    return (
      <ul>
        {fixedNotes.map((note) => (
          <Entry
            key={note.name}
            label={note.name}
            dot={chipKind('note').dot}
            attached={picker.isAttached('note', note.name)}
            loading={picker.loadingEntry === `note:${note.name}`}
            onClick={() => picker.attachNote(note.name, note.filename)}
          />
        ))}
      </ul>
    );
  }
  if (tab === 'chapter_summary') {
    const list = picker.chapterSummaries;
    if (list === null) return <Muted>Loading...</Muted>;
    if (list.length === 0) return <Muted>No chapter summaries yet. Generate one from the chapter view first.</Muted>;
    return (
      <ul>
        {list.map((entry) => {
          const title = chapterLabel(entry.chapter_title, entry.chapter_filename);
          return (
            <Entry
              key={entry.chapter_filename}
              label={title}
              dot={chipKind('chapter_summary').dot}
              attached={picker.isAttached('chapter_summary', `${title} (Summary)`)}
              loading={picker.loadingEntry === `chapter_summary:${entry.chapter_filename}`}
              onClick={() => picker.attachChapterSummary(entry)}
            />
          );
        })}
      </ul>
    );
  }
  if (tab === 'scene_summary') {
    const groups = picker.sceneGroups;
    if (groups === null) return <Muted>Loading...</Muted>;
    if (groups.length === 0) return <Muted>No scene summaries yet. Generate them from a chapter view first.</Muted>;
    return (
      <ul>
        {groups.map((group) => {
          const chapterTitle = chapterLabel(group.chapter_title, group.chapter_filename);
          const open = picker.expanded.has(group.chapter_filename);
          return (
            <li key={group.chapter_filename}>
              <button
                type="button"
                aria-expanded={open}
                onClick={() => picker.toggleGroup(group.chapter_filename)}
                className="flex w-full items-center gap-1.5 rounded px-2 py-1 text-left text-sm font-medium hover:bg-surface"
              >
                <span aria-hidden>{open ? '▾' : '▸'}</span>
                <span className="min-w-0 flex-1 truncate">{chapterTitle}</span>
                <span className="text-xs text-muted">{group.scenes.length}</span>
              </button>
              {open && (
                <ul className="pl-4">
                  {group.scenes.map((scene) => (
                    <Entry
                      key={scene.index}
                      label={sceneLabel(scene.title, scene.index)}
                      dot={chipKind('scene_summary').dot}
                      attached={picker.isAttached('scene_summary', `${chapterTitle} - ${sceneLabel(scene.title, scene.index)}`)}
                      loading={picker.loadingEntry === `scene_summary:${group.chapter_filename}:${scene.index}`}
                      onClick={() => picker.attachSceneSummary(group, scene.index, scene.title)}
                    />
                  ))}
                </ul>
              )}
            </li>
          );
        })}
      </ul>
    );
  }
  const kind = picker.profileKind!;
  if (picker.profiles === null) return <Muted>Loading...</Muted>;
  if (picker.profiles.length === 0) {
    const where = picker.scope === 'series' ? ' in this series' : ' in this project';
    return <Muted>{`No ${chipKind(tab).label.toLowerCase()} profiles found${where}.`}</Muted>;
  }
  return (
    <ul>
      {picker.profiles.map((entry) => (
        <Entry
          key={entry.filename}
          label={entry.name}
          dot={chipKind(kind).dot}
          attached={picker.isAttached(kind, entry.name)}
          loading={picker.loadingEntry === `${kind}:${entry.filename}`}
          onClick={() => picker.selectProfileEntry(entry)}
        />
      ))}
    </ul>
  );
}

export function ContextPicker(props: ContextPickerProps) {
  const picker = useContextPicker(props);
  const { configuring } = picker;
  return (
    <section aria-label="Attach Context" className="rounded-lg border border-line bg-panel p-3 shadow-lg">
      <header className="mb-2 flex items-center gap-2">
        <h3 className="min-w-0 flex-1 truncate text-sm font-semibold">{configuring ? `Attach: ${configuring.name}` : 'Attach Context'}</h3>
        <button type="button" aria-label="Close" title="Close" onClick={props.onClose} className="rounded px-1 text-muted hover:text-ink">
          ✕
        </button>
      </header>
      {configuring ? (
        <IncludeOptionsPanel
          include={picker.include}
          onChange={picker.setInclude}
          tokens={picker.tokens}
          hasTraits={picker.hasTraits}
          hasSummary={picker.hasSummary}
          onShowHelp={() => picker.setHelpOpen(true)}
          onCancel={picker.cancelConfiguring}
          onAttach={picker.attachConfigured}
        />
      ) : (
        <div className="space-y-2">
          {picker.suggestions.length > 0 && (
            <div className="flex flex-wrap items-center gap-1.5">
              <span className="section-label mr-1">Suggested</span>
              {picker.suggestions.map((entry) => {
                const loading = picker.loadingEntry === `character:${entry.filename}`;
                return (
                  <button
                    key={entry.filename}
                    type="button"
                    title={`Suggested: ${entry.name} (click to attach)`}
                    disabled={loading}
                    onClick={() => picker.selectSuggestion(entry)}
                    className={`rounded-full border border-dashed px-2 py-0.5 text-xs ${chipKind('character').pill}`}
                  >
                    {loading ? '...' : entry.name}
                  </button>
                );
              })}
            </div>
          )}
          {picker.hasSeries && (
            <div className="flex gap-1 text-xs" role="group" aria-label="Scope">
              {(['book', 'series'] as const).map((scope) => (
                <button
                  key={scope}
                  type="button"
                  aria-pressed={picker.scope === scope}
                  onClick={() => picker.setScope(scope)}
                  className={`rounded border px-2 py-0.5 ${picker.scope === scope ? 'border-brand bg-brand/20 text-ink' : 'border-line text-muted hover:text-ink'}`}
                >
                  {scope === 'book' ? 'This Book' : 'Series Profiles'}
                </button>
              ))}
            </div>
          )}
          <div className="flex flex-wrap gap-1" role="tablist">
            {tabs.map((tab) => {
              const active = picker.tab === tab.id;
              return (
                <button
                  key={tab.id}
                  type="button"
                  role="tab"
                  aria-selected={active}
                  onClick={() => picker.setTab(tab.id)}
                  className={`rounded-full border px-2 py-0.5 text-xs ${active ? chipKind(tab.kind).pill : 'border-line text-muted hover:text-ink'}`}
                >
                  {tab.label}
                </button>
              );
            })}
          </div>
          <div className="max-h-44 overflow-y-auto" role="tabpanel">
            <TabList picker={picker} />
          </div>
        </div>
      )}
      {picker.helpOpen && <IncludeOptionsHelpDialog onClose={() => picker.setHelpOpen(false)} />}
    </section>
  );
}
