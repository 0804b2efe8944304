/**
 * The Chat tab's own state, alive while the tab is open: the conversation with the pipeline
 * companion, its pending brief suggestion, and the re-target form.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import { failureText, isAbort } from '../api/client';
import type { ProjectRecord } from '../api/records';
import { askCompanion, rerunPhase, updateInstructions } from './pipelineApi';
import { BRIEF_APPLIED, INITIAL_RERUN_PHASE, isPerUnit, plainUnit, retargetNote, type ChatMessage } from './pipelineModel';
import type { PipelineRun } from './usePipelineRun';

const SCROLL_DELAY_MS = 40;

export function usePipelineChat(project: ProjectRecord, run: PipelineRun, viewedArtifact: string | null) {
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [draft, setDraft] = useState('');
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [suggestion, setSuggestion] = useState<string | null>(null);
  const [lastModel, setLastModel] = useState<string | null>(null);
  const [rerunPhaseKey, setRerunPhaseKey] = useState(INITIAL_RERUN_PHASE);
  const [rerunChapter, setRerunChapter] = useState<number | undefined>(undefined);
  const [rerunning, setRerunning] = useState(false);
  const [applying, setApplying] = useState(false);
  // A second click while the brief is being stored must not send it again.
  const applyingRef = useRef(false);
  const [note, setNote] = useState<string | null>(null);
  const controller = useRef<AbortController | null>(null);
  const endRef = useRef<HTMLDivElement | null>(null);
  const sendingRef = useRef(false);

  useEffect(() => () => controller.current?.abort(), []);

  const scrollToEnd = () =>
    window.setTimeout(() => endRef.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' }), SCROLL_DELAY_MS);

  const send = useCallback(async () => {
    const text = draft.trim();
    if (!text || sendingRef.current) return;
    const conversation = [...messages, { role: 'user' as const, content: text }];
    setMessages(conversation);
    setDraft('');
    sendingRef.current = true;
    setSending(true);
    setError(null);
    setSuggestion(null);
    scrollToEnd();
    const abort = new AbortController();
    controller.current = abort;
    try {
      const reply = await askCompanion(
        project.root_path,
        {
          messages: conversation,
          modelId: project.default_model,
          contextArtifact: viewedArtifact,
          contextChapter: plainUnit(run.runState),
        },
        abort.signal,
      );
      if (typeof reply?.model_used === 'string') setLastModel(reply.model_used);
      setMessages((current) => [...current, { role: 'assistant', content: typeof reply?.reply === 'string' ? reply.reply : '' }]);
      if (typeof reply?.suggested_instructions === 'string' && reply.suggested_instructions) setSuggestion(reply.suggested_instructions);
      scrollToEnd();
    } catch (failure) {
      setError(isAbort(failure) ? 'Request cancelled.' : failureText(failure, 'The companion could not respond.'));
    } finally {
      controller.current = null;
      sendingRef.current = false;
      setSending(false);
    }
  }, [draft, messages, project.root_path, project.default_model, viewedArtifact, run.runState]);

  const cancel = useCallback(() => controller.current?.abort(), []);

  const applySuggestion = useCallback(async () => {
    if (!suggestion || applyingRef.current) return;
    applyingRef.current = true;
    setApplying(true);
    try {
      await updateInstructions(project.root_path, suggestion);
      run.setHeldInstructions(suggestion);
      setSuggestion(null);
      setMessages((current) => [...current, { role: 'assistant', content: BRIEF_APPLIED }]);
    } catch (failure) {
      setError(failureText(failure, 'Could not apply the brief.'));
    } finally {
      applyingRef.current = false;
      setApplying(false);
    }
  }, [suggestion, project.root_path, run]);

  const chapterShown = rerunChapter ?? plainUnit(run.runState);

  const retarget = useCallback(async () => {
    setRerunning(true);
    setNote(null);
    setError(null);
    const chapter = isPerUnit(rerunPhaseKey) ? chapterShown : undefined;
    try {
      await rerunPhase(project.root_path, rerunPhaseKey, chapter);
      await run.loadRunState();
      setNote(retargetNote(rerunPhaseKey, chapter));
    } catch (failure) {
      setError(failureText(failure, 'Could not re-run that phase.'));
    } finally {
      setRerunning(false);
    }
  }, [rerunPhaseKey, chapterShown, project.root_path, run]);

  return {
    messages,
    draft,
    setDraft,
    sending,
    error,
    suggestion,
    dismissSuggestion: () => setSuggestion(null),
    lastModel,
    endRef,
    send,
    cancel,
    applySuggestion,
    applying,
    rerunPhaseKey,
    setRerunPhaseKey,
    chapterShown,
    setRerunChapter,
    rerunning,
    note,
    retarget,
  };
}

export type PipelineChat = ReturnType<typeof usePipelineChat>;
