/**
 * The scene-summaries run: the backend divides the stored chapter at its scene breaks, and the run
 * drafts and stores one summary per scene, asking before it overwrites one. The run keeps to the
 * project and chapter it started with; everything it touches outside itself goes through `ports`.
 */
import { addUsage, publishCost, type ReplyUsage } from '../api/aiCost';
import { failureText } from '../api/client';
import {
  generateSceneSummary,
  listSceneSummaries,
  splitChapterScenes,
  statusText,
  writeSceneSummary,
  type SceneSummaryHeader,
} from './summariesApi';

export type OverwriteAnswer = 'yes' | 'no' | 'cancel';

/** The pending overwrite question of a run. */
export interface OverwriteQuestion {
  index: number;
  existingTitle: string;
  total: number;
}

export interface RunPorts {
  /** The web view's modal confirm. */
  confirm(text: string): boolean;
  hasUnsavedEdits(): boolean;
  /** Saves the open chapter; the run goes on whatever the outcome. */
  saveOpenDocument(): Promise<unknown>;
  setProgress(text: string | null): void;
  setError(text: string | null): void;
  ask(question: OverwriteQuestion): Promise<OverwriteAnswer>;
  openChapterSummary(chapterFile: string): void;
  /** Reloads the chapter's scene list and expands the chapter and that list in the navigator. */
  showSceneList(chapterFile: string): void;
}

export const UNSAVED_QUESTION = 'You have unsaved edits. Save and continue? Cancel to stop and save manually first.';

export const NO_BREAKS_QUESTION =
  'No scene breaks (---) found in this chapter.\n\n' +
  'OK: Open the Chapter Summary view so you can generate a single chapter-wide summary.\n' +
  'Cancel: Close this dialog. Add --- separators to your chapter first, then try again.';

const parseTexts = { fallback: statusText((s) => `Parse failed (${s})`, 'Auto-split failed.') };
const generateTexts = { fallback: statusText((s) => `Generation failed (${s})`, 'unknown error') };
const storeTexts = { fallback: statusText((s) => `Save failed (${s})`, 'unknown error') };

export async function runSceneSummaries(rootPath: string, chapterFile: string, ports: RunPorts): Promise<void> {
  if (ports.hasUnsavedEdits()) {
    if (!ports.confirm(UNSAVED_QUESTION)) return;
    await ports.saveOpenDocument().catch(() => undefined);
  }

  ports.setProgress('Parsing chapter...');
  ports.setError(null);

  let scenes;
  try {
    const split = await splitChapterScenes(rootPath, chapterFile, parseTexts);
    if (!split || typeof split.hr_count !== 'number') {
      throw new Error('The backend gave no scene division.');
    }
    if (split.hr_count === 0) {
      const openSummary = ports.confirm(NO_BREAKS_QUESTION);
      ports.setProgress(null);
      if (openSummary) ports.openChapterSummary(chapterFile);
      return;
    }
    scenes = Array.isArray(split.scenes) ? split.scenes : [];
  } catch (error) {
    ports.setProgress(null);
    ports.setError(failureText(error, 'Auto-split failed.'));
    return;
  }

  let existing: SceneSummaryHeader[] = [];
  try {
    existing = await listSceneSummaries(rootPath, chapterFile, { fallback: 'Failed to load scene summaries.' });
  } catch {
    existing = [];
  }
  const stored = new Map(existing.map((header) => [header.index, header]));

  const total = scenes.length;
  let spent: ReplyUsage | null = null;
  for (const scene of scenes) {
    const present = stored.get(scene.index);
    if (present) {
      const answer = await ports.ask({ index: scene.index, existingTitle: present.title ?? '', total });
      if (answer === 'cancel') break;
      if (answer === 'no') continue;
    }
    ports.setProgress(`Generating Scene ${scene.index} of ${total}...`);
    try {
      const draft = await generateSceneSummary(rootPath, chapterFile, scene.text, scene.title || null, generateTexts);
      spent = addUsage(spent, draft?.usage ?? null);
      const title = draft?.title || scene.title || 'Scene';
      await writeSceneSummary(rootPath, chapterFile, scene.index, title, draft?.content ?? '', storeTexts);
    } catch (error) {
      ports.setError(`Scene ${scene.index} failed: ${failureText(error, 'unknown error')}`);
    }
  }

  ports.setProgress(null);
  // Each scene showed its own cost as it finished; the run ends with what all of them cost.
  if (spent) publishCost('Scene summaries run', spent);
  ports.showSceneList(chapterFile);
}
