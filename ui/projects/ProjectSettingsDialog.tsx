/**
 * `ProjectSettingsDialog`: a project's own settings beside the global ones. A save or a template
 * apply hands the changed record to the workspace, which closes the dialog.
 */
import { BookOpen, ChevronDown } from 'lucide-react';
import { contentModeAllows, priceSuffix } from '../kit/models/models';
import {
  buttonClass,
  Field,
  FieldLabel,
  inputClass,
  ModalFrame,
  mutedText,
  primaryButtonClass,
  RadioChoice,
  SaveOutcome,
  Section,
} from '../kit/dialogParts';
import type { ProjectRecord } from '../api/records';
import { HistoryUsageNote } from '../versions';
import { ProjectBookSection } from './ProjectBookSection';
import { ProjectSpendSection } from './ProjectSpendSection';
import {
  contentModeAdvice,
  costFor,
  languageName,
  outlineTemplates,
  projectContentModes,
  projectModelLine,
  qualityFloorOptions,
  recommendation,
  tierLabel,
} from './projectSettings';
import {
  projectSaveBlockedText,
  useProjectSettings,
  type OnProjectUpdated,
  type ProjectSettingsState,
} from './useProjectSettings';

export interface ProjectSettingsDialogProps {
  project: ProjectRecord;
  onClose: () => void;
  /** Called with the changed record; after a template apply also says the outline was replaced. */
  onProjectUpdated: OnProjectUpdated;
}

export function ProjectSettingsDialog({ project, onClose, onProjectUpdated }: ProjectSettingsDialogProps) {
  const state = useProjectSettings(project, onProjectUpdated);
  const { form, update, error, saved, saving } = state;

  const footer = (
    <>
      <SaveOutcome error={error} saved={saved}>
        {state.loadFailed && <p className={mutedText}>{projectSaveBlockedText}</p>}
      </SaveOutcome>
      <button
        type="button"
        className={primaryButtonClass}
        disabled={saving || state.saveBlocked}
        title={state.loadFailed ? projectSaveBlockedText : undefined}
        onClick={() => void state.save()}
      >
        {saving ? 'Saving...' : 'Save'}
      </button>
    </>
  );

  return (
    <ModalFrame title="Project Settings" closeTooltip="Close" onClose={onClose} footer={footer} width="max-w-2xl">
      <Section title="Project Info">
        <Field id="project-title" label="Title">
          <input id="project-title" className={inputClass} value={form.title} onChange={(e) => update({ title: e.target.value })} />
        </Field>
        <Field id="project-description" label="Description">
          <textarea
            id="project-description"
            rows={3}
            className={inputClass}
            value={form.description}
            onChange={(e) => update({ description: e.target.value })}
          />
        </Field>
        <Field id="project-genre" label="Genre" note="Auto-injected into AI prompts as story context.">
          <input
            id="project-genre"
            className={inputClass}
            placeholder="e.g. epic fantasy, sci-fi thriller, contemporary romance"
            value={form.genre}
            onChange={(e) => update({ genre: e.target.value })}
          />
        </Field>
        <Field id="project-tone" label="Tone" note="Auto-injected into AI prompts as story context.">
          <input
            id="project-tone"
            className={inputClass}
            placeholder="e.g. dark, atmospheric, slow burn, humorous"
            value={form.tone}
            onChange={(e) => update({ tone: e.target.value })}
          />
        </Field>
        <LanguageField state={state} />
        {project.series_id && (
          <div className="rounded border border-teal-500/40 bg-teal-500/10 p-2 text-sm text-teal-300">
            <div>Part of a series</div>
            <div className="text-xs">Series path: {project.series_path}</div>
          </div>
        )}
      </Section>
      <ProjectBookSection state={state} />
      <OutlineTemplateSection state={state} />
      <ContentAndModels state={state} />
      <ProjectSpendSection rootPath={project.root_path} budget={form.budget} onBudget={(budget) => update({ budget })} />
      <ModelGuide state={state} />
      <Section title="Version History">
        <HistoryUsageNote folderPath={project.root_path} />
      </Section>
    </ModalFrame>
  );
}

function LanguageField({ state }: { state: ProjectSettingsState }) {
  const { form, languages, update } = state;
  // The stored language stays choosable even when no dictionary is installed for it.
  const choices = form.language && !languages.includes(form.language) ? [form.language, ...languages] : languages;
  return (
    <Field id="project-language" label="Language" note="Spell checking and the thesaurus use its dictionaries; e-books, PDFs and Word documents declare it.">
      <select
        id="project-language"
        className={inputClass}
        value={form.language}
        disabled={choices.length === 0}
        onChange={(e) => update({ language: e.target.value })}
      >
        {choices.map((tag) => (
          <option key={tag} value={tag}>
            {languages.includes(tag) ? languageName(tag) : `${languageName(tag)}: no dictionary installed`}
          </option>
        ))}
      </select>
    </Field>
  );
}

function OutlineTemplateSection({ state }: { state: ProjectSettingsState }) {
  const { template, templateChanged, applying, applied } = state;
  return (
    <Section title="Outline Template">
      <p className={mutedText}>
        Choose which scaffold to use for notes/outline.md. Applying a new template will{' '}
        <span className="text-amber-400">overwrite</span> the current outline file.
      </p>
      <div role="radiogroup" aria-label="Outline Template">
        {outlineTemplates.map((entry) => (
          <RadioChoice
            key={entry.value}
            name="project-outline-template"
            value={entry.value}
            checked={template === entry.value}
            label={entry.label}
            description={entry.hint}
            onChange={state.chooseTemplate}
          />
        ))}
      </div>
      {templateChanged && (
        <p className="rounded border border-amber-500/40 bg-amber-500/10 p-2 text-xs text-amber-400">
          Applying will replace the current outline.md. This cannot be undone.
        </p>
      )}
      <div className="flex items-center gap-3">
        <button
          type="button"
          className={buttonClass}
          disabled={applying || (!templateChanged && !applied)}
          onClick={() => void state.apply()}
        >
          {applying ? 'Applying...' : 'Apply Template'}
        </button>
        {applied && !templateChanged && <span className="text-sm text-green-500">Template applied.</span>}
      </div>
    </Section>
  );
}

function ContentAndModels({ state }: { state: ProjectSettingsState }) {
  const { form, update, models } = state;
  const allowed = models.filter((model) => contentModeAllows(model, form.contentMode));
  const modelLine = projectModelLine(form.model);
  return (
    <Section title="Content & Models">
      <div className="text-sm font-medium">Content Mode</div>
      <p className={mutedText}>Controls how AI assistants handle mature or explicit story content for this project.</p>
      <div role="radiogroup" aria-label="Content Mode">
        {projectContentModes.map((mode) => (
          <RadioChoice
            key={mode.value}
            name="project-content-mode"
            value={mode.value}
            checked={form.contentMode === mode.value}
            label={mode.label}
            description={mode.description}
            onChange={(contentMode) => update({ contentMode })}
          />
        ))}
      </div>
      <Field id="project-floor" label="Model Quality Floor" note="Sets the minimum AI model quality for this project. If blank, the global setting is used.">
        <select id="project-floor" className={inputClass} value={form.costTier} onChange={(e) => update({ costTier: e.target.value })}>
          {qualityFloorOptions.map((option) => (
            <option key={option.value} value={option.value}>
              {option.text}
            </option>
          ))}
        </select>
      </Field>
      <div className="space-y-1">
        <FieldLabel htmlFor="project-model">Project Model</FieldLabel>
        <p className={mutedText}>
          Choose a specific model for this project. Leave blank to use the global default.
          {form.contentMode === 'explicit' && <span className="ml-1 text-amber-400">Showing only unmoderated models (explicit mode).</span>}
          {form.contentMode === 'mature' && <span className="ml-1 text-amber-400">Hiding known moderated providers (mature mode).</span>}
        </p>
        {models.length > 0 ? (
          <select id="project-model" className={inputClass} value={form.model} onChange={(e) => update({ model: e.target.value })}>
            <option value="">Use global default</option>
            {allowed.map((model) => (
              <option key={model.id} value={model.id}>
                {model.name + priceSuffix(model)}
              </option>
            ))}
          </select>
        ) : (
          <input
            id="project-model"
            className={inputClass}
            placeholder="e.g. anthropic/claude-3.5-sonnet (leave blank for global)"
            value={form.model}
            onChange={(e) => update({ model: e.target.value })}
          />
        )}
        {modelLine && <p className="text-xs text-green-500">{modelLine}</p>}
      </div>
    </Section>
  );
}

function ModelGuide({ state }: { state: ProjectSettingsState }) {
  const { guideOpen, form } = state;
  const cost = costFor(form.costTier);
  return (
    <section className="space-y-3">
      <button
        type="button"
        aria-expanded={guideOpen}
        onClick={() => state.setGuideOpen(!guideOpen)}
        className="flex w-full items-center gap-2 rounded border border-[var(--color-border)] px-3 py-2 text-left text-sm font-medium hover:border-[var(--color-accent)]"
      >
        <BookOpen size={16} aria-hidden />
        <span className="flex-1">Model Choosing Guide</span>
        <ChevronDown size={16} aria-hidden className={`transition-transform ${guideOpen ? 'rotate-180' : ''}`} />
      </button>
      {guideOpen && (
        <div className="space-y-4 text-sm" data-testid="model-guide">
          <div className="space-y-1">
            <div className="font-medium">What does the model quality floor do?</div>
            <p className={mutedText}>
              The quality floor sets the minimum capability level for AI assistance in this project. Free models are
              available to everyone at no cost. Budget and Standard models produce more nuanced, character-aware results
              but cost money per use through your OpenRouter account.
            </p>
          </div>
          <div className="space-y-1">
            <div className="font-medium">What will this cost me?</div>
            <p className={mutedText}>At the {tierLabel(form.costTier)} tier:</p>
            <div className="space-y-1 rounded border border-[var(--color-border)] p-2 text-xs">
              <p>
                Getting started (5-8 profiles, world-building, 3-5 chapters with AI feedback):{' '}
                <span className="text-green-500">{cost.gettingStarted}</span>
              </p>
              <p>
                Typical writing session after that (profile tweaks, feedback on 1-2 chapters):{' '}
                <span className="text-green-500">{cost.session}</span>
              </p>
            </div>
            <p className={mutedText}>
              These are rough estimates. Actual costs depend on the specific model, how much text you send, and how
              often you use AI features.
            </p>
          </div>
          <div className="space-y-1">
            <div className="font-medium">How does content mode affect model choice?</div>
            <p className={mutedText}>{contentModeAdvice(form.contentMode)}</p>
          </div>
          <div className="space-y-1">
            <div className="font-medium">Recommendation for your project</div>
            <p className="rounded bg-[var(--color-accent)]/10 p-2 text-xs">{recommendation(form.contentMode, form.costTier)}</p>
          </div>
        </div>
      )}
    </section>
  );
}
