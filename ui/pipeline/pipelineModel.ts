/**
 * The pipeline's records as the screen reads them, the phase catalogue, and the pure readings the
 * screen makes of them (current unit, step statuses, gates, verdict classes, output panel lines).
 */

/** The backend's record of a project's run. Every field may be absent. */
export interface PipelineRunState {
  active?: boolean;
  status?: string;
  current_phase?: string;
  current_phase_label?: string;
  units?: number[];
  current_unit_index?: number;
  instructions?: string;
  last_error?: string;
  /** The phase an advance is running now, or null. */
  running_phase?: string | null;
  /** Every step the run took, oldest first. */
  log?: StepLogEntry[];
  steps?: number;
  [member: string]: unknown;
}

/** One step of the run's log; every member may be absent. */
export interface StepLogEntry {
  step?: number;
  phase?: string;
  chapter?: number;
  outcome?: string;
  verdict?: string;
  warnings?: unknown;
  seconds?: number;
  model?: string;
  usage?: { prompt_tokens?: number; completion_tokens?: number; cost_usd?: number | null };
}

export interface PhaseAdvanceReply {
  phase?: string;
  model_used?: string;
  state?: { status?: unknown } & Record<string, unknown>;
  result?: Record<string, unknown>;
}

export interface GateRecord {
  verdict?: unknown;
  chapter_failures?: unknown;
  [member: string]: unknown;
}

export interface ExistingMaterial {
  has_material?: boolean;
  chapter_count?: number;
  critic_count?: number;
}

export interface ChatMessage {
  role: 'user' | 'assistant';
  content: string;
}

export type PhaseScope = 'project' | 'per_unit';

export interface PhaseInfo {
  key: string;
  label: string;
  scope: PhaseScope;
}

/** The phases in run order. */
export const PHASES: readonly PhaseInfo[] = [
  { key: 'bible', label: 'Bible (concept / outline / format)', scope: 'project' },
  { key: 'voice', label: 'Voice selection', scope: 'project' },
  { key: 'editorial_lock', label: 'Editorial review + outline lock', scope: 'project' },
  { key: 'architect', label: 'Architect (per-unit plan)', scope: 'per_unit' },
  { key: 'writer', label: 'Prose writer (draft)', scope: 'per_unit' },
  { key: 'critics', label: 'Critics (show/voice/palette/continuity/naturalism)', scope: 'per_unit' },
  { key: 'editorial', label: 'Editorial eval (per unit)', scope: 'per_unit' },
  { key: 'verify_unit', label: 'Verify (per-unit gate)', scope: 'per_unit' },
  { key: 'assemble', label: 'Assemble manuscript', scope: 'project' },
  { key: 'adversarial', label: 'Adversarial read (full manuscript)', scope: 'project' },
  { key: 'finalize', label: 'Finalize (the gate)', scope: 'project' },
];

const PER_UNIT = new Set(['architect', 'writer', 'critics', 'editorial', 'verify_unit']);

/** True for exactly architect, writer, critics, editorial and verify_unit. */
export function isPerUnit(phase: string | undefined | null): boolean {
  return !!phase && PER_UNIT.has(phase);
}

/** The phases the author may re-target the run at, with their own labels; `writer` first chosen. */
export const RERUN_CHOICES: readonly { key: string; label: string }[] = [
  { key: 'bible', label: 'Bible' },
  { key: 'voice', label: 'Voice selection' },
  { key: 'editorial_lock', label: 'Editorial lock' },
  { key: 'architect', label: 'Architect (per chapter)' },
  { key: 'writer', label: 'Writer / prose (per chapter)' },
  { key: 'critics', label: 'Critics (per chapter)' },
  { key: 'editorial', label: 'Editorial eval (per chapter)' },
];

export const INITIAL_RERUN_PHASE = 'writer';

/** The phases a model may be assigned to, in display order. */
export const ROUTABLE_PHASES: readonly { key: string; label: string }[] = [
  { key: 'bible', label: 'Bible' },
  { key: 'voice', label: 'Voice selection' },
  { key: 'editorial_lock', label: 'Editorial lock' },
  { key: 'architect', label: 'Architect' },
  { key: 'writer', label: 'Writer / prose' },
  { key: 'critics', label: 'Critics' },
  { key: 'editorial', label: 'Editorial eval' },
  { key: 'adversarial', label: 'Adversarial read' },
];

export type RoutingChoice = '' | 'writer' | 'critic';

export const ROUTING_OPTIONS: readonly { value: RoutingChoice; label: string }[] = [
  { value: '', label: 'Default' },
  { value: 'writer', label: 'Primary' },
  { value: 'critic', label: 'Critic' },
];

/** A routing entry as the panel shows it: anything but "writer" or "critic" reads as Default. */
export function routingChoice(routing: Record<string, unknown>, phase: string): RoutingChoice {
  const value = routing[phase];
  return value === 'writer' || value === 'critic' ? value : '';
}

export type RunCondition = 'none' | 'in_progress' | 'failed' | 'complete';

/** Which of the four states the run is in, as the screen sees it. */
export function runCondition(state: PipelineRunState | null): RunCondition {
  if (!state?.active) return 'none';
  if (state.status === 'complete') return 'complete';
  if (state.status === 'failed') return 'failed';
  return 'in_progress';
}

function unitIndex(state: PipelineRunState): number {
  return typeof state.current_unit_index === 'number' ? state.current_unit_index : 0;
}

/** The current unit with the index clamped to the list (display, override, counter). */
export function clampedUnit(state: PipelineRunState | null): number | undefined {
  const units = state?.units;
  if (!state || !units || units.length === 0) return undefined;
  return units[Math.min(unitIndex(state), units.length - 1)];
}

/** The element of `units` at the index, or none (companion chat, default re-run chapter). */
export function plainUnit(state: PipelineRunState | null): number | undefined {
  if (!state?.units) return undefined;
  const unit = state.units[unitIndex(state)];
  return typeof unit === 'number' ? unit : undefined;
}

/** "Unit i / n" for an active run with units, else null. */
export function unitCounter(state: PipelineRunState | null): string | null {
  const n = state?.units?.length ?? 0;
  if (!state?.active || n === 0) return null;
  return `Unit ${Math.min(unitIndex(state) + 1, n)} / ${n}`;
}

/** The current phase's label, else its key. */
export function currentPhaseName(state: PipelineRunState | null): string {
  return state?.current_phase_label || state?.current_phase || '';
}

export type StepStatus = 'done' | 'current' | 'pending';

/** The status of every catalogue phase, in order. */
export function stepStatuses(state: PipelineRunState | null): StepStatus[] {
  if (state?.status === 'complete') return PHASES.map(() => 'done');
  const at = PHASES.findIndex((phase) => phase.key === state?.current_phase);
  if (at < 0) return PHASES.map(() => 'pending');
  return PHASES.map((_, i) => (i < at ? 'done' : i === at ? 'current' : 'pending'));
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/**
 * The gate an advance shows: `result.gate` when it is an object; else one made from
 * `result.finalize_result` with `verdict` from its `finalize_verdict`; else none. A gate without
 * a verdict is not shown.
 */
export function gateOf(result: unknown): GateRecord | null {
  if (!isObject(result)) return null;
  let gate: GateRecord | null = null;
  if (isObject(result.gate)) gate = result.gate;
  else if (isObject(result.finalize_result)) gate = { verdict: result.finalize_result.finalize_verdict, ...result.finalize_result };
  if (!gate || gate.verdict === undefined || gate.verdict === null || gate.verdict === '') return null;
  return gate;
}

export type VerdictClass = 'success' | 'failure' | 'warning';

const FAILING_VERDICTS = new Set(['FAIL', 'INCOMPLETE', 'INVALIDATED', 'BROKEN', 'error', 'cancelled']);

/**
 * Exact, case included: PASS/COMPLETE succeed; FAIL, INCOMPLETE, INVALIDATED, the adversarial
 * reader's BROKEN and a step that ended in an error or was cancelled fail; the rest warn.
 */
export function verdictClass(verdict: unknown): VerdictClass {
  if (verdict === 'PASS' || verdict === 'COMPLETE' || verdict === 'done' || verdict === 'passed') return 'success';
  if (typeof verdict === 'string' && FAILING_VERDICTS.has(verdict)) return 'failure';
  return 'warning';
}

/** The phase's label, else its key. */
export function phaseLabel(key: string | undefined): string {
  return PHASES.find((phase) => phase.key === key)?.label ?? key ?? '';
}

/** "Voice selection", or "Prose writer (draft) · Chapter 2". */
export function stepTitle(entry: StepLogEntry): string {
  const label = phaseLabel(entry.phase);
  return typeof entry.chapter === 'number' ? `${label} · Chapter ${entry.chapter}` : label;
}

/** "12.5 s · 1,200 + 800 tokens · $0.0123": time taken and cost, the parts that are known. */
export function stepCost(entry: StepLogEntry): string {
  const parts: string[] = [];
  if (typeof entry.seconds === 'number') parts.push(`${entry.seconds.toFixed(1)} s`);
  const usage = entry.usage;
  const prompt = typeof usage?.prompt_tokens === 'number' ? usage.prompt_tokens : 0;
  const completion = typeof usage?.completion_tokens === 'number' ? usage.completion_tokens : 0;
  if (prompt + completion > 0) {
    parts.push(`${prompt.toLocaleString('en-US')} + ${completion.toLocaleString('en-US')} tokens`);
    parts.push(typeof usage?.cost_usd === 'number' ? `$${usage.cost_usd.toFixed(4)}` : 'cost unknown');
  } else {
    parts.push('no AI calls');
  }
  return parts.join(' · ');
}

/** The warnings of a step that are texts. */
export function stepWarnings(entry: StepLogEntry): string[] {
  return Array.isArray(entry.warnings) ? entry.warnings.filter((w): w is string => typeof w === 'string') : [];
}

export const GATE_FAILURES_SHOWN = 8;

/** The gate's failure lines: the first eight (text, or compact JSON), then "...and N more". */
export function gateFailureLines(gate: GateRecord): string[] {
  const failures = gate.chapter_failures;
  if (!Array.isArray(failures) || failures.length === 0) return [];
  const lines = failures.slice(0, GATE_FAILURES_SHOWN).map((item) => (typeof item === 'string' ? item : JSON.stringify(item)));
  if (failures.length > GATE_FAILURES_SHOWN) lines.push(`...and ${failures.length - GATE_FAILURES_SHOWN} more`);
  return lines;
}

/** The artifact paths an advance names: `artifact` first, then the strings of `artifacts`. */
export function artifactPaths(result: Record<string, unknown>): string[] {
  const paths: string[] = [];
  if (typeof result.artifact === 'string') paths.push(result.artifact);
  if (Array.isArray(result.artifacts)) for (const item of result.artifacts) if (typeof item === 'string') paths.push(item);
  return paths;
}

/** One critic summary line: "show: verdict=PASS findings=2 ✓". */
export function criticLine(critic: unknown): string {
  const c = isObject(critic) ? critic : {};
  const type = typeof c.critic_type === 'string' ? c.critic_type : '';
  const verdict = c.verdict === undefined || c.verdict === null ? '?' : String(c.verdict);
  const findings = c.located_findings === undefined || c.located_findings === null ? 0 : String(c.located_findings);
  return `${type}: verdict=${verdict} findings=${findings} ${c.gate_substance_ok === true ? '✓' : '✗'}`;
}

/** "Manifest: N chapters, M check items", or null without a manifest. */
export function manifestLine(result: Record<string, unknown>): string | null {
  if (!isObject(result.manifest)) return null;
  return `Manifest: ${result.manifest.chapters_detected} chapters, ${result.manifest.total_items} check items`;
}

/** The existing-material dialog's sentence. */
export function existingMaterialText(record: ExistingMaterial): string {
  const chapters = record.chapter_count ?? 0;
  const critics = record.critic_count ?? 0;
  let text = `This project already has ${chapters} chapter${chapters === 1 ? '' : 's'}`;
  if (critics > 0) text += ` and ${critics} critic review${critics === 1 ? '' : 's'}`;
  return `${text} from a previous pipeline run.`;
}

/** The note after a re-target: the phase by its key, the chapter only when one was sent. */
export function retargetNote(phase: string, chapter: number | undefined): string {
  const where = chapter === undefined ? '' : ` (chapter ${chapter})`;
  return `Re-targeted the run at ${phase}${where}. Click Run Next Phase in the Run tab to regenerate it.`;
}

/** The assistant's message after a brief was applied. */
export const BRIEF_APPLIED =
  'Applied — the creative brief is updated. Every phase that runs next will honor the new direction. To revise material already written, use **Re-run Phase** below.';

export const AUTO_RUN_PAUSE_MS = 2000;
export const AUTO_RUN_MAX_STEPS = 100;
export const AUTO_RUN_PAUSED = `Auto-run paused after ${AUTO_RUN_MAX_STEPS} steps. Press Auto-run to continue.`;
