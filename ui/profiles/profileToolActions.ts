/**
 * The AI tools of the open profile that report through the editor: section summaries, the full
 * summary and the importance audit. A reply is applied only while its profile is still open.
 */
import type { ProjectRecord } from '../api/records';
import { failureText } from '../api/client';
import { withField, withSection } from './profileEdits';
import type { ProfileEditorActions } from './profileEditorActions';
import { patch, type ProfileEditorStore } from './profileEditorState';
import { fullRendering, sectionOf, type ProfileRecord } from './profileRecord';
import { profileContextText, traitLine, visibleTraitBlocks } from './profileText';
import { templateOf } from './profileTypes';
import * as profilesApi from './profilesApi';

export const EMPTY_SECTION = 'Section is empty -- add some content before generating a summary.';
export const AUDIT_FAILED = 'Audit failed. Check your API key and model settings.';

/** The text a section's summary is made from: its trait lines, else its prose. */
export function sectionSummarySource(record: ProfileRecord, key: string, hasTraitBlocks: boolean): string {
  const section = sectionOf(record, key);
  if (hasTraitBlocks && section.trait_blocks.length > 0) return visibleTraitBlocks(section.trait_blocks).map(traitLine).join('\n');
  return section.content;
}

/** Every trait block of the type's trait sections, in template and block order. */
export function auditTraits(record: ProfileRecord): profilesApi.AuditTrait[] {
  return templateOf(record.type)
    .filter((template) => template.hasTraitBlocks)
    .flatMap((template) =>
      sectionOf(record, template.key).trait_blocks.map((block) => ({
        trait: block.trait,
        description: block.description,
        importance: block.importance,
        section_heading: template.heading,
      })),
    );
}

export function createProfileToolActions(store: ProfileEditorStore, editor: ProfileEditorActions, project: ProjectRecord) {
  const get = store.get;
  /** The profile a reply was asked for is still the open one (a save that renamed it included). */
  const asked = () => {
    const session = get().session;
    return () => get().session === session && get().open !== null;
  };
  const clearMark = (mark: string) => {
    if (get().generating === mark) patch(store, { generating: null });
  };

  async function generateSection(key: string, heading: string, hasTraitBlocks: boolean): Promise<void> {
    const open = get().open;
    if (!open) return;
    const stillOpen = asked();
    patch(store, { generating: key, error: null });
    const source = sectionSummarySource(open, key, hasTraitBlocks);
    if (!source.trim()) {
      patch(store, { error: EMPTY_SECTION });
      clearMark(key);
      return;
    }
    try {
      const reply = await profilesApi.generateSectionSummary(project, open, heading, source);
      if (stillOpen()) editor.edit((record) => withSection(record, key, { ai_summary: reply?.section_summary ?? '' }));
    } catch (error) {
      if (stillOpen()) patch(store, { error: failureText(error) });
    } finally {
      clearMark(key);
    }
  }

  async function generateFull(): Promise<void> {
    const open = get().open;
    if (!open) return;
    const stillOpen = asked();
    patch(store, { generating: 'full_summary', error: null });
    try {
      const reply = await profilesApi.generateFullSummary(project, open, profileContextText(open, fullRendering));
      if (stillOpen()) {
        editor.edit((record) => withField(record, 'full_ai_summary', reply?.full_summary ?? ''));
        const sources = reply?.relationship_sources_used;
        patch(store, { folded: Array.isArray(sources) ? sources.filter((s): s is string => typeof s === 'string') : [] });
      }
    } catch (error) {
      if (stillOpen()) patch(store, { error: failureText(error) });
    } finally {
      clearMark('full_summary');
    }
  }

  async function audit(): Promise<void> {
    const open = get().open;
    if (!open) return;
    const stillOpen = asked();
    patch(store, { audit: { shown: true, running: true, flags: [] } });
    const traits = auditTraits(open);
    if (traits.length === 0) {
      patch(store, { audit: { ...get().audit, running: false } });
      return;
    }
    let flags: profilesApi.AuditFlag[];
    try {
      const reply = await profilesApi.auditImportance(project, open, traits);
      flags = Array.isArray(reply?.flags) ? reply.flags : [];
    } catch {
      flags = [{ trait: 'Error', current_importance: '', suggested_importance: '', reason: AUDIT_FAILED }];
    }
    // Flags about another profile mean nothing here.
    if (!stillOpen()) {
      patch(store, { audit: { shown: false, running: false, flags: [] } });
      return;
    }
    patch(store, { audit: { shown: get().audit.shown, running: false, flags } });
  }

  return {
    generateSection,
    generateFull,
    audit,
    closeAudit: () => patch(store, { audit: { ...get().audit, shown: false } }),
  };
}

export type ProfileToolActions = ReturnType<typeof createProfileToolActions>;
