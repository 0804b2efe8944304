/** The sections of the settings dialog after "API & Model Selection". */
import { FolderOpen } from 'lucide-react';
import { openDialog } from '../api/host';
import { useTextSize, textSizes, type TextSize } from '../kit/preferences/textSizeStore';
import { useTheme } from '../kit/preferences/themeStore';
import { AuthorFields } from '../export';
import { buttonClass, FieldLabel, inputClass, mutedText, RadioChoice, Section } from '../kit/dialogParts';
import { contentModeChoices, writingSkillLevels } from './settingsForm';
import type { SettingsDialogState } from './useSettingsDialog';

function choiceClass(active: boolean): string {
  return `rounded border px-3 py-2 text-left text-sm ${
    active
      ? 'border-[var(--color-accent)] bg-[var(--color-accent)]/15'
      : 'border-[var(--color-border)] hover:border-[var(--color-accent)]'
  }`;
}

export function ContentSection({ state }: { state: SettingsDialogState }) {
  return (
    <Section title="Content Settings">
      <div className="text-sm font-medium">Content Mode</div>
      <p className={mutedText}>
        Controls how AI assistants handle mature or explicit story content. Applies globally to all AI calls in this app.
      </p>
      <div role="radiogroup" aria-label="Content Mode">
        {contentModeChoices.map((choice) => (
          <RadioChoice
            key={choice.value}
            name="settings-content-mode"
            value={choice.value}
            checked={state.form.contentMode === choice.value}
            label={choice.label}
            description={choice.description}
            onChange={(contentMode) => state.update({ contentMode })}
          />
        ))}
      </div>
    </Section>
  );
}

const sizeSteps: { value: TextSize; label: string }[] = [
  { value: 'default', label: 'Default' },
  { value: 'larger', label: 'Larger' },
  { value: 'larger_plus', label: 'Larger+' },
  { value: 'largest', label: 'Largest' },
];

/** Theme and interface size take effect and are stored at the click, outside "Save Settings". */
export function AppearanceSection() {
  const [theme, setTheme] = useTheme();
  const [size, setSize] = useTextSize();
  return (
    <Section title="Appearance">
      <div className="text-sm font-medium">Theme</div>
      <div className="flex gap-2">
        <button type="button" aria-pressed={theme === 'dark'} className={choiceClass(theme === 'dark')} onClick={() => setTheme('dark')}>
          Dark <span className={mutedText}>— charcoal navy (default)</span>
        </button>
        <button type="button" aria-pressed={theme === 'light'} className={choiceClass(theme === 'light')} onClick={() => setTheme('light')}>
          Light <span className={mutedText}>— warm paper</span>
        </button>
      </div>
      <p className={mutedText}>
        Switches the entire app between dark and light modes. Saved globally, so the choice carries across all projects.
      </p>
      <div className="text-sm font-medium">Interface size</div>
      <div className="flex flex-wrap gap-2">
        {sizeSteps.map((step) => (
          <button
            key={step.value}
            type="button"
            aria-pressed={size === step.value}
            className={choiceClass(size === step.value)}
            onClick={() => setSize(step.value)}
          >
            <span className="block">{step.label}</span>
            <span className={mutedText}>{textSizes[step.value].root}px</span>
          </button>
        ))}
      </div>
      <p className={mutedText}>
        Scales menus, chat, Settings, and other interface text. The manuscript editor's font is controlled separately by
        the font picker in the editor toolbar. Saved globally.
      </p>
    </Section>
  );
}

export function AuthorSection({ state }: { state: SettingsDialogState }) {
  const { authorName, penName, authorContact } = state.form;
  return (
    <Section title="Author">
      <AuthorFields idPrefix="settings" value={{ authorName, penName, authorContact }} onChange={state.update} />
    </Section>
  );
}

export function VaultSection({ state }: { state: SettingsDialogState }) {
  const browse = async () => {
    const chosen = await openDialog({
      directory: true,
      multiple: false,
      title: 'Choose a parent folder for new Tessaly projects',
    }).catch(() => null);
    if (typeof chosen === 'string' && chosen) state.update({ vaultRoot: chosen });
  };
  return (
    <Section title="Vault Location">
      <FieldLabel htmlFor="vault-root">Project Folder</FieldLabel>
      <p className={mutedText}>
        Parent folder where new projects and series are created. You won't be asked to pick a folder for new projects.
        Existing projects are not moved when you change this.
      </p>
      <div className="flex gap-2">
        <input
          id="vault-root"
          className={inputClass}
          placeholder="C:\Users\you\Documents\Tessaly"
          value={state.form.vaultRoot}
          onChange={(event) => state.update({ vaultRoot: event.target.value })}
        />
        <button type="button" title="Browse for a folder" className={buttonClass} onClick={() => void browse()}>
          <FolderOpen size={14} aria-hidden />
          Browse
        </button>
      </div>
      <p className={mutedText}>
        Leave blank and save to reset to the default (<code>~/Documents/Tessaly</code>).
      </p>
    </Section>
  );
}

export function ProgressSection({ state }: { state: SettingsDialogState }) {
  const { skillLevel, nightOwl } = state.form;
  return (
    <Section title="Writing Progress">
      <FieldLabel htmlFor="skill-level">Writing Skill Level</FieldLabel>
      <p className={mutedText}>
        Drives the daily word and task targets shown in the project's progress tracker. Pick the level that matches your
        typical pace -- the gauge celebrates hitting the daily goal, not the difference between levels.
      </p>
      <select
        id="skill-level"
        className={inputClass}
        value={skillLevel}
        onChange={(event) => state.update({ skillLevel: event.target.value })}
      >
        {writingSkillLevels.map((level) => (
          <option key={level.value} value={level.value}>
            {level.text}
          </option>
        ))}
      </select>
      <p className={mutedText}>
        A "task" is one tracked file edited per day (manuscript, notes, outline, profile). Running a Smart Advisor
        Default pass on a chapter also earns it a task credit.
      </p>
      <div className="text-sm font-medium">Day Rollover</div>
      <p className={mutedText}>
        When does "today" become "tomorrow" for daily-goal accounting? Midnight is standard. Night Owl mode shifts the
        boundary to 4 AM so a 1 AM writing session still counts toward the previous day's goal.
      </p>
      <div className="flex gap-2">
        <button type="button" aria-pressed={!nightOwl} className={choiceClass(!nightOwl)} onClick={() => state.update({ nightOwl: false })}>
          <span className="block">Midnight (default)</span>
          <span className={mutedText}>Day rolls over at 12:00 AM</span>
        </button>
        <button type="button" aria-pressed={nightOwl} className={choiceClass(nightOwl)} onClick={() => state.update({ nightOwl: true })}>
          <span className="block">Night Owl</span>
          <span className={mutedText}>Day rolls over at 4:00 AM</span>
        </button>
      </div>
    </Section>
  );
}

export function RoutingSection({ state }: { state: SettingsDialogState }) {
  const { allowlistText, blocklistText, contentModesText } = state.form;
  return (
    <Section title="Model Routing">
      <FieldLabel htmlFor="model-allowlist">Model Allowlist</FieldLabel>
      <p className={mutedText}>If set, only these models can be used. One model ID per line. Leave empty to allow all models.</p>
      <textarea
        id="model-allowlist"
        rows={3}
        className={`${inputClass} font-mono`}
        placeholder={'e.g.\nanthropic/claude-3.5-sonnet\nopenai/gpt-4o-mini'}
        value={allowlistText}
        onChange={(event) => state.update({ allowlistText: event.target.value })}
      />
      <FieldLabel htmlFor="model-blocklist">Model Blocklist</FieldLabel>
      <p className={mutedText}>These models are excluded from selection. Ignored if allowlist is set. One model ID per line.</p>
      <textarea
        id="model-blocklist"
        rows={3}
        className={`${inputClass} font-mono`}
        placeholder={'e.g.\ngoogle/gemma-2-9b-it:free'}
        value={blocklistText}
        onChange={(event) => state.update({ blocklistText: event.target.value })}
      />
      <FieldLabel htmlFor="model-content-modes">Model Content Modes</FieldLabel>
      <p className={mutedText}>
        Configure which content modes each model supports. Format: one entry per line as{' '}
        <code>model-id: general, mature, explicit</code>
        {' '}Models not listed default to "general" only.
      </p>
      <textarea
        id="model-content-modes"
        rows={4}
        className={`${inputClass} font-mono`}
        placeholder={'e.g.\nanthropic/claude-3.5-sonnet: general, mature\ndeepseek/deepseek-chat: general, mature, explicit'}
        value={contentModesText}
        onChange={(event) => state.update({ contentModesText: event.target.value })}
      />
    </Section>
  );
}
