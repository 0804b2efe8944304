/** The centre column with an open profile: identity, the audit, every template section and the full summary. */
import type { ProjectRecord } from '../api/records';
import { AuditPanel } from './AuditPanel';
import { FullSummaryPanel } from './FullSummaryPanel';
import { withField, withSection, withTraitAdded, withTraitChanged, withTraitRemoved } from './profileEdits';
import type { ProfileEditorActions } from './profileEditorActions';
import type { ProfileEditorState } from './profileEditorState';
import { ProfileIdentity } from './ProfileIdentity';
import { newTraitBlock, sectionOf, type TraitBlock } from './profileRecord';
import { ProfileSectionEditor } from './ProfileSectionEditor';
import type { ProfileToolActions } from './profileToolActions';
import { hasTraitSections, templateOf } from './profileTypes';
import * as profilesApi from './profilesApi';

interface ProfileBodyProps {
  project: ProjectRecord;
  state: ProfileEditorState;
  actions: ProfileEditorActions;
  tools: ProfileToolActions;
}

export function ProfileBody({ project, state, actions, tools }: ProfileBodyProps) {
  const record = state.open!;
  const traitRequest = (block: TraitBlock, sectionHeading: string) => ({
    section_heading: sectionHeading,
    trait: block.trait,
    description: block.description,
    importance: block.importance,
  });
  const onTrim = async (block: TraitBlock, heading: string, words: number) =>
    (await profilesApi.trimTrait(project, record, traitRequest(block, heading), words))?.trimmed ?? '';
  const onPreview = async (block: TraitBlock, heading: string) =>
    (await profilesApi.usagePreview(project, record, traitRequest(block, heading)))?.usage_preview ?? '';

  return (
    <div className="mx-auto max-w-4xl space-y-4 px-6 py-5">
      <ProfileIdentity
        record={record}
        tagsText={state.tagsText}
        onField={(field, value) => actions.edit((r) => withField(r, field, value))}
        onTags={actions.typeTags}
      />
      {hasTraitSections(record.type) && <AuditPanel audit={state.audit} onAudit={() => void tools.audit()} onClose={tools.closeAudit} />}
      {templateOf(record.type).map((template) => (
        <ProfileSectionEditor
          key={`${record.filename}:${template.key}`}
          sectionKey={template.key}
          heading={template.heading}
          hasTraitBlocks={template.hasTraitBlocks}
          section={sectionOf(record, template.key)}
          profileType={record.type}
          onContentChange={(content) => actions.edit((r) => withSection(r, template.key, { content }))}
          onAiSummaryChange={(ai_summary) => actions.edit((r) => withSection(r, template.key, { ai_summary }))}
          onAddTraitBlock={() => actions.edit((r) => withTraitAdded(r, template.key, newTraitBlock(r)))}
          onUpdateTraitBlock={(id, change) => actions.edit((r) => withTraitChanged(r, template.key, id, change))}
          onRemoveTraitBlock={(id) => actions.edit((r) => withTraitRemoved(r, template.key, id))}
          onGenerateSectionSummary={() => void tools.generateSection(template.key, template.heading, template.hasTraitBlocks)}
          generatingField={state.generating}
          onFocus={() => actions.focusSection(template.key, template.heading)}
          onTrim={onTrim}
          onPreview={onPreview}
        />
      ))}
      <FullSummaryPanel
        type={record.type}
        value={record.full_ai_summary ?? ''}
        generating={state.generating === 'full_summary'}
        folded={state.folded}
        onChange={(value) => actions.edit((r) => withField(r, 'full_ai_summary', value))}
        onGenerate={() => void tools.generateFull()}
      />
    </div>
  );
}
