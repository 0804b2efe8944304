/**
 * The pipeline's backend operations, each with the failure texts its caller shows. Operations
 * whose failure is a fixed text show it for any refused request, whatever the reply says.
 */
import { ApiFailure, api, request, type FallbackText } from '../api/client';
import type { ExistingMaterial, ChatMessage, PhaseAdvanceReply, PipelineRunState } from './pipelineModel';
import type { ArchivedRun, ArtifactFile, AssemblyPreview, OutputCatalogue } from './outputsModel';

/** A failure text for a refused request, and another for a request that failed without a message. */
function fixedTexts(refused: string, withoutMessage: string): { fallback: FallbackText } {
  return { fallback: (status: number) => (status ? refused : withoutMessage) };
}

/** Runs a request whose refusals always show `refused`, never the reply's own detail. */
async function withFixedRefusal<T>(refused: string, withoutMessage: string, send: (texts: { fallback: FallbackText }) => Promise<T>) {
  try {
    return await send(fixedTexts(refused, withoutMessage));
  } catch (error) {
    if (error instanceof ApiFailure && error.status) throw new ApiFailure(refused, error.status);
    throw error;
  }
}

export function loadRunState(projectPath: string) {
  return withFixedRefusal('Could not load pipeline state.', 'Failed to load run state.', (texts) =>
    api.get<PipelineRunState | null>('/api/pipeline/run-state', texts, { project_path: projectPath }),
  );
}

export function checkExisting(projectPath: string) {
  return api.get<ExistingMaterial | null>('/api/pipeline/check-existing', { fallback: '' }, { project_path: projectPath });
}

export function startRun(projectPath: string, projectName: string, instructions: string, mode: 'fresh' | 'revise') {
  return api.post(
    '/api/pipeline/start-run',
    { project_path: projectPath, project_name: projectName, instructions, rerun_mode: mode },
    fixedTexts('Could not start run.', 'Start run failed.'),
  );
}

/**
 * One advance; its body is read as JSON before the status, and an unreadable one fails with the
 * reader's message. Past a budget, auto-run stops ('fail') where a single step asks ('ask').
 */
export function advancePhase(projectPath: string, instructions: string, overBudget: 'ask' | 'fail' = 'ask') {
  return request<PhaseAdvanceReply | null>(
    'POST',
    '/api/pipeline/advance-phase',
    fixedTexts('Phase failed.', 'Advance failed.'),
    { body: { project_path: projectPath, instructions }, strictJson: true, overBudget },
  );
}

/** Asks the running phase to stop; its model call ends and the run stays at that phase. */
export function cancelPhase(projectPath: string) {
  return api.post('/api/pipeline/cancel-phase', { project_path: projectPath }, { fallback: 'Could not cancel the phase.' });
}

export function loadAssemblyPreview(projectPath: string) {
  return api.get<AssemblyPreview | null>('/api/pipeline/assembly-preview', { fallback: 'Could not load what assembly will do.' }, {
    project_path: projectPath,
  });
}

export function loadArchives(projectPath: string) {
  return api.get<{ archives?: ArchivedRun[] } | null>('/api/pipeline/archives', { fallback: 'Could not list the archived runs.' }, {
    project_path: projectPath,
  });
}

export function restoreArchive(projectPath: string, archive: string) {
  return api.post<{ archive?: string } | null>(
    '/api/pipeline/restore-archive',
    { project_path: projectPath, archive },
    { fallback: 'Could not restore that run.' },
  );
}

export function setOverride(projectPath: string, phase: string, content: string, chapter: number | undefined) {
  return api.post(
    '/api/pipeline/set-override',
    { project_path: projectPath, phase, content, ...(chapter === undefined ? {} : { chapter }) },
    { fallback: 'Could not set override.' },
  );
}

export function resetRun(projectPath: string) {
  return api.post('/api/pipeline/reset-run', { project_path: projectPath }, { fallback: '' });
}

export function rerunPhase(projectPath: string, phase: string, chapter: number | undefined) {
  return api.post(
    '/api/pipeline/rerun-phase',
    { project_path: projectPath, phase, ...(chapter === undefined ? {} : { chapter }) },
    { fallback: 'Could not re-run that phase.' },
  );
}

export function updateInstructions(projectPath: string, instructions: string) {
  return api.post(
    '/api/pipeline/update-instructions',
    { project_path: projectPath, instructions },
    fixedTexts('Could not update the brief.', 'Could not apply the brief.'),
  );
}

export interface CompanionReply {
  reply?: string;
  model_used?: string;
  suggested_instructions?: string;
}

export interface CompanionRequest {
  messages: ChatMessage[];
  modelId?: string | null;
  contextArtifact?: string | null;
  contextChapter?: number;
}

export function askCompanion(projectPath: string, ask: CompanionRequest, signal: AbortSignal) {
  return api.post<CompanionReply | null>(
    '/api/pipeline/chat',
    {
      project_path: projectPath,
      messages: ask.messages,
      ...(ask.modelId ? { model_id: ask.modelId } : {}),
      ...(ask.contextArtifact ? { context_artifact: ask.contextArtifact } : {}),
      ...(ask.contextChapter === undefined ? {} : { context_chapter: ask.contextChapter }),
    },
    fixedTexts('The pipeline companion could not respond.', 'The companion could not respond.'),
    { signal },
  );
}

export function loadOutputs(projectPath: string) {
  return withFixedRefusal('Could not load pipeline outputs.', 'Failed to load outputs.', (texts) =>
    api.get<OutputCatalogue | null>('/api/pipeline/outputs', texts, { project_path: projectPath }),
  );
}

export function loadArtifact(projectPath: string, path: string) {
  return withFixedRefusal('Could not load that artifact.', 'Failed to load.', (texts) =>
    api.get<ArtifactFile | null>('/api/pipeline/output-file', texts, { project_path: projectPath, path }),
  );
}

export function readModelRouting() {
  return api.get<{ model_routing?: unknown } | null>('/api/settings', { fallback: '' });
}

export function writeModelRouting(routing: Record<string, string>) {
  return api.put('/api/settings', { model_routing: routing }, { fallback: '' });
}

/** One phase's share of a run estimate; `model` is null when no model is set up for it. */
export interface PhaseEstimate {
  phase: string;
  label: string;
  model: string | null;
  calls: number;
  cost_usd: number | null;
}

/** What the run's phases still to run (a whole run before one starts) would cost, and on what it rests. */
export interface RunEstimate {
  phases: PhaseEstimate[];
  total: { calls: number; cost_usd: number | null };
  chapters: number;
  from_outline: boolean;
  assumption: string;
}

export function estimateRun(projectPath: string, signal?: AbortSignal) {
  return api.get<RunEstimate>('/api/pipeline/estimate', { fallback: 'Could not estimate the run.' }, { project_path: projectPath }, { signal });
}
