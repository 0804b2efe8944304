/**
 * `SettingsDialog`: the global settings. Nothing typed is stored until "Save Settings" (or a test,
 * which saves first); theme and interface size apply and store at the click.
 */
import { Field, inputClass, ModalFrame, mutedText, primaryButtonClass, SaveOutcome, Section } from '../kit/dialogParts';
import { ModelPicker } from '../kit/models/ModelPicker';
import { qualifiedModelSuggestions } from './providers';
import { OpenRouterKey, ProvidersPanel } from './ProviderSettings';
import { AppearanceSection, AuthorSection, ContentSection, ProgressSection, RoutingSection, VaultSection } from './SettingsSections';
import { SpendSection } from './SpendSection';
import { saveBlockedText, useSettingsDialog, type SettingsDialogState } from './useSettingsDialog';

export interface SettingsDialogProps {
  onClose: () => void;
}

export function SettingsDialog({ onClose }: SettingsDialogProps) {
  const state = useSettingsDialog();
  const { loading, saving, error, saved, loadFailed } = state;

  const footer = (
    <>
      <SaveOutcome error={error} saved={saved} checkMark>
        {loadFailed && error !== saveBlockedText && <p className={mutedText}>{saveBlockedText}</p>}
      </SaveOutcome>
      <button
        type="button"
        className={primaryButtonClass}
        disabled={saving || loading || loadFailed}
        title={loadFailed ? saveBlockedText : undefined}
        onClick={() => void state.save()}
      >
        {saving ? 'Saving...' : 'Save Settings'}
      </button>
    </>
  );

  return (
    <ModalFrame title="Settings" closeTooltip="Close settings" onClose={onClose} footer={footer}>
      {loading ? (
        <p className="text-sm text-[var(--color-text-muted)]">Loading settings...</p>
      ) : (
        <>
          <Section title="API & Model Selection">
            <OpenRouterKey state={state} />
            <ProvidersPanel state={state} />
            <PipelineModels state={state} />
            <ModelPicker
              models={state.models}
              defaultModel={state.form.defaultModel}
              onDefaultModelChange={(defaultModel) => state.update({ defaultModel })}
              costTier={state.form.costTier}
              onCostTierChange={(costTier) => state.update({ costTier })}
              textOnly={state.form.textOnly}
              onTextOnlyChange={(textOnly) => state.update({ textOnly })}
              starred={state.form.starred}
              onStarredChange={(starred) => state.update({ starred })}
              contentMode={state.form.contentMode}
            />
          </Section>
          <SpendSection state={state} />
          <ContentSection state={state} />
          <AppearanceSection />
          <AuthorSection state={state} />
          <VaultSection state={state} />
          <ProgressSection state={state} />
          <RoutingSection state={state} />
        </>
      )}
    </ModalFrame>
  );
}

function PipelineModels({ state }: { state: SettingsDialogState }) {
  const suggestions = qualifiedModelSuggestions(state.form.providers);
  return (
    <div className="space-y-1">
      <div className="text-sm font-medium">Pipeline Models (Autonomous Pipeline A/B)</div>
      <p className={mutedText}>
        The autonomous pipeline can use different models for writing vs critiquing (attacks self-recognition bias). Pick
        a qualified "&lt;provider&gt;/&lt;model&gt;" for each role. Leave blank to use the default model for both.
      </p>
      <datalist id="qualified-model-suggestions">
        {suggestions.map((id) => (
          <option key={id} value={id} />
        ))}
      </datalist>
      <div className="grid grid-cols-2 gap-3">
        <Field id="writer-model" label="Writer (author phases)">
          <input
            id="writer-model"
            list="qualified-model-suggestions"
            className={inputClass}
            placeholder="e.g. glm/glm-4.6"
            value={state.form.writerModel}
            onChange={(event) => state.update({ writerModel: event.target.value })}
          />
        </Field>
        <Field id="critic-model" label="Critic (critic/editorial)">
          <input
            id="critic-model"
            list="qualified-model-suggestions"
            className={inputClass}
            placeholder="e.g. mimo/mimo-7b"
            value={state.form.criticModel}
            onChange={(event) => state.update({ criticModel: event.target.value })}
          />
        </Field>
      </div>
    </div>
  );
}
