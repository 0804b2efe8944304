/**
 * `PlanningScreen`: the outline's targets and sections as a form. The workspace shows it as its
 * "Outline" view, routes Ctrl+S to it through `registerSave`, and asks before leaving it with
 * unsaved edits.
 */
import { useEffect, type ReactNode } from 'react';
import type { ProjectRecord } from '../api/records';
import { OutlineSectionCard } from './OutlineSectionCard';
import { PlanningHeader } from './PlanningHeader';
import { chapterTargetsText, targetWordsText } from './planningForm';
import type { ExpectedList } from './planningApi';
import { TagListInput } from './TagListInput';
import { usePlanningForm } from './usePlanningForm';

export interface PlanningScreenProps {
  project: ProjectRecord;
  onBack(): void;
  onDirtyChange(dirty: boolean): void;
  onSwitchToRaw(): void;
  /** Hands the workspace the form's save (Ctrl+S, saving before a Global Replace); null on leaving. */
  registerSave?(save: (() => Promise<boolean>) | null): void;
}

const nameLists: { key: ExpectedList; label: string; placeholder: string; hint?: string }[] = [
  {
    key: 'expected_characters',
    label: 'Characters',
    placeholder: 'Add character name, press Enter',
    hint: 'Used by the Progress gauge to track profile coverage.',
  },
  { key: 'expected_locations', label: 'Locations', placeholder: 'Add location name, press Enter' },
  { key: 'expected_lore', label: 'Lore', placeholder: 'Add lore entry, press Enter' },
  { key: 'expected_relationships', label: 'Relationships', placeholder: 'e.g. Kael & Vire, press Enter' },
];

function Row({ label, htmlFor, children }: { label: string; htmlFor?: string; children: ReactNode }) {
  return (
    <div className="grid grid-cols-[9rem_1fr] items-start gap-4 px-5 py-3">
      <label htmlFor={htmlFor} className="pt-2 text-sm font-medium text-ink">
        {label}
      </label>
      <div className="min-w-0">{children}</div>
    </div>
  );
}

export function PlanningScreen({ project, onBack, onDirtyChange, onSwitchToRaw, registerSave }: PlanningScreenProps) {
  const planning = usePlanningForm(project.root_path, onDirtyChange);
  const { form, edit } = planning;

  const { save } = planning;
  useEffect(() => {
    registerSave?.(save);
    return () => registerSave?.(null);
  }, [registerSave, save]);

  const targetWords = targetWordsText(form.target);
  return (
    <section className="flex h-full min-h-0 flex-1 flex-col">
      <PlanningHeader
        projectTitle={project.title}
        planning={planning}
        onBack={onBack}
        onSwitchToRaw={onSwitchToRaw}
        onSave={() => void planning.save()}
      />
      {planning.error && (
        <div role="alert" className="border-b border-rose-500/30 bg-rose-500/10 px-5 py-2 text-sm text-danger">
          Error: {planning.error}
        </div>
      )}
      {planning.loading ? (
        <p className="p-6 text-sm text-muted">Loading outline...</p>
      ) : (
        <div className="min-h-0 flex-1 overflow-y-auto">
          <div className="mx-auto max-w-3xl space-y-8 px-6 py-8">
            <section aria-label="Project Targets">
              <h2 className="section-label mb-2">Project Targets</h2>
              <div className="card divide-y divide-[var(--color-border)]">
                <Row label="Word target" htmlFor="planning-target">
                  <div className="flex items-center gap-3">
                    <input
                      id="planning-target"
                      type="number"
                      min={0}
                      step={1000}
                      placeholder="e.g. 90000"
                      title="Target total word count for the manuscript"
                      value={form.target}
                      onChange={(event) => {
                        const target = event.target.value;
                        edit((was) => ({ ...was, target }));
                      }}
                      className="field max-w-[12rem]"
                    />
                    {targetWords && <span className="text-sm text-muted">{targetWords}</span>}
                  </div>
                </Row>
                {nameLists.map(({ key, label, placeholder, hint }) => (
                  <Row key={key} label={label}>
                    <TagListInput
                      label={label}
                      tags={form.lists[key]}
                      placeholder={placeholder}
                      onAdd={(tag) => edit((was) => ({ ...was, lists: { ...was.lists, [key]: [...was.lists[key], tag] } }))}
                      onRemove={(index) =>
                        edit((was) => ({ ...was, lists: { ...was.lists, [key]: was.lists[key].filter((_, i) => i !== index) } }))
                      }
                    />
                    {hint && <p className="mt-1 text-xs text-muted">{hint}</p>}
                  </Row>
                ))}
                {form.chapters.length > 0 && (
                  <Row label="Chapter targets">
                    <p className="pt-2 text-sm text-muted">{chapterTargetsText(form.chapters.length)}</p>
                  </Row>
                )}
              </div>
            </section>

            {form.sections.length > 0 ? (
              <section aria-label="Outline Sections">
                <div className="mb-2 flex items-center justify-between">
                  <h2 className="section-label">Outline Sections</h2>
                  <div className="flex items-center gap-1.5 text-xs text-muted">
                    <button type="button" className="hover:text-ink" onClick={planning.expandAll}>
                      Expand all
                    </button>
                    <span aria-hidden>·</span>
                    <button type="button" className="hover:text-ink" onClick={planning.collapseAll}>
                      Collapse all
                    </button>
                  </div>
                </div>
                <div className="space-y-2">
                  {form.sections.map((section, index) => (
                    <OutlineSectionCard
                      key={index}
                      section={section}
                      expanded={planning.expanded.has(index)}
                      onToggle={() => planning.toggle(index)}
                      onChange={(content) =>
                        edit((was) => ({
                          ...was,
                          sections: was.sections.map((s, i) => (i === index ? { ...s, content } : s)),
                        }))
                      }
                    />
                  ))}
                </div>
              </section>
            ) : (
              <div className="rounded-lg border border-dashed border-line p-6 text-center text-sm text-muted">
                <p className="mb-1 font-medium text-ink">No sections found in outline.md.</p>
                <p>
                  Add <code className="font-mono text-ink">## Section Name</code> headings to create sections here.
                </p>
              </div>
            )}
          </div>
        </div>
      )}
    </section>
  );
}
