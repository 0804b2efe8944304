/** The profile operations and the profile AI tools, through the one request client. */
import { api } from '../api/client';
import type { ProjectRecord } from '../api/records';
import { projectContentMode } from '../api/records';
import { refreshSpellingWords } from '../api/spellingWords';
import type { ProfileListEntry, ProfileRecord } from './profileRecord';

/** The story's names are spelling words: a change to the profiles reaches the checkers. */
async function thenRefreshSpelling<T>(change: Promise<T>): Promise<T> {
  const result = await change;
  void refreshSpellingWords();
  return result;
}

/**
 * A failed reply shows its `detail`, else `fallback`; a failure without a reply shows its own
 * message (the network's), else `withoutMessage`.
 */
const texts = (fallback: string, withoutMessage: string) => ({
  fallback: (status: number) => (status ? fallback : withoutMessage),
});

export async function listProfiles(folderPath: string, type: string): Promise<ProfileListEntry[]> {
  const list = await api.get<unknown>('/api/profiles/list', texts('Failed to load profiles.', 'Could not load profiles.'), {
    folder_path: folderPath,
    type,
  });
  return Array.isArray(list) ? (list as ProfileListEntry[]) : [];
}

export function loadProfile(folderPath: string, type: string, filename: string) {
  return api.get<ProfileRecord>('/api/profiles/profile', texts('Failed to load profile.', 'Could not load profile.'), {
    folder_path: folderPath,
    type,
    filename,
  });
}

/**
 * Saves a profile. With `baseVersion` (the version the record was read at) the backend refuses
 * with a 409 when the file changed on disk since. The reply is the record as stored: its
 * `filename` is the new one when a new name moved the file.
 */
export function saveProfile(folderPath: string, profile: ProfileRecord, baseVersion: string | null) {
  return thenRefreshSpelling(
    api.post<ProfileRecord>(
      '/api/profiles/save',
      { folder_path: folderPath, filename: profile.filename, profile, ...(baseVersion ? { base_version: baseVersion } : {}) },
      texts('Save failed.', 'Could not save profile.'),
    ),
  );
}

export function deleteProfile(folderPath: string, type: string, filename: string) {
  return thenRefreshSpelling(
    api.del('/api/profiles/profile', texts('Failed to delete profile.', 'Could not delete profile.'), {
      folder_path: folderPath,
      type,
      filename,
    }),
  );
}

export function createProfile(folderPath: string, type: string, name: string, role: string) {
  return thenRefreshSpelling(
    api.post<ProfileRecord>(
      '/api/profiles/create',
      { folder_path: folderPath, type, name, role },
      texts('Failed to create profile.', 'Could not create profile.'),
    ),
  );
}

export function importProfile(folderPath: string, sourcePath: string) {
  return thenRefreshSpelling(
    api.post<ProfileRecord>(
      '/api/profiles/import',
      { folder_path: folderPath, source_path: sourcePath },
      texts('Import failed.', 'Could not import profile.'),
    ),
  );
}

/** What every profile tool sends about the open profile and its project. */
function toolBody(project: ProjectRecord, profile: Pick<ProfileRecord, 'name' | 'type'>) {
  return {
    profile_name: profile.name,
    profile_type: profile.type,
    project_path: project.root_path,
    content_mode: projectContentMode(project),
  };
}

export function generateSectionSummary(project: ProjectRecord, profile: ProfileRecord, sectionHeading: string, sectionContent: string) {
  return api.post<{ section_summary?: string } | null>(
    '/api/ai/generate-section-summary',
    { ...toolBody(project, profile), section_heading: sectionHeading, section_content: sectionContent },
    texts('Generation failed.', 'Could not generate section summary.'),
    { costLabel: 'Section summary' },
  );
}

export function generateFullSummary(project: ProjectRecord, profile: ProfileRecord, profileContent: string) {
  return api.post<{ full_summary?: string; relationship_sources_used?: unknown } | null>(
    '/api/ai/generate-full-summary',
    { ...toolBody(project, profile), profile_content: profileContent },
    texts('Generation failed.', 'Could not generate full summary.'),
    { costLabel: 'Full summary' },
  );
}

export interface AuditTrait {
  trait: string;
  description: string;
  importance: string;
  section_heading: string;
}

export interface AuditFlag {
  trait: string;
  current_importance: string;
  suggested_importance: string;
  reason: string;
}

export function auditImportance(project: ProjectRecord, profile: ProfileRecord, traitBlocks: AuditTrait[]) {
  return api.post<{ flags?: AuditFlag[] } | null>(
    '/api/ai/audit-importance',
    { ...toolBody(project, profile), trait_blocks: traitBlocks },
    texts('Audit failed.', 'Audit failed.'),
    { costLabel: 'Importance audit' },
  );
}

export interface TraitToolRequest {
  section_heading: string;
  trait: string;
  description: string;
  importance: string;
}

export function trimTrait(project: ProjectRecord, profile: ProfileRecord, trait: TraitToolRequest, wordCount: number) {
  return api.post<{ trimmed?: string } | null>(
    '/api/ai/trim-trait',
    { ...toolBody(project, profile), ...trait, word_count: wordCount },
    texts('Trim failed.', 'Trim failed.'),
    { costLabel: 'Trim' },
  );
}

export function usagePreview(project: ProjectRecord, profile: ProfileRecord, trait: TraitToolRequest) {
  return api.post<{ usage_preview?: string } | null>(
    '/api/ai/generate-usage-preview',
    { ...toolBody(project, profile), ...trait },
    texts('Preview failed.', 'Preview failed.'),
    { costLabel: 'Usage preview' },
  );
}
