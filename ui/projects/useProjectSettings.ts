/** State and actions of the project settings dialog. */
import { useEffect, useRef, useState } from 'react';
import { failureText } from '../api/client';
import { loadModels } from '../kit/models/modelsApi';
import type { ModelInfo } from '../kit/models/models';
import type { ProjectRecord } from '../api/records';
import { budgetText } from '../api/spendApi';
import {
  buildProjectSaveBody,
  projectFormProblem,
  projectAfterSave,
  recordTemplate,
  type ProjectSettingsForm,
} from './projectSettings';
import {
  applyOutlineTemplate,
  loadProjectSettings,
  loadSpellingLanguages,
  removeCoverImage,
  saveProjectSettings,
  setCoverImage,
} from './projectSettingsApi';

/** What a change handed to the workspace did beyond the record itself. */
export interface ProjectUpdate {
  /** notes/outline.md was replaced; `text` is its new content when the backend sent it. */
  outlineReplaced?: { text: string | null };
}

export type OnProjectUpdated = (project: ProjectRecord, update?: ProjectUpdate) => void;

/** Why "Save" is off: the stored genre, tone, floor and model were never read. */
export const projectSaveBlockedText =
  'Project settings could not be loaded, so Save is turned off to keep the stored genre, tone, quality floor and model. Close and reopen the dialog to try again.';

function formFrom(project: ProjectRecord): ProjectSettingsForm {
  return {
    title: project.title ?? '',
    description: project.description ?? '',
    genre: '',
    tone: '',
    contentMode: project.content_mode_default || 'general',
    costTier: 'standard',
    model: project.default_model ?? '',
    language: '',
    authorName: '',
    penName: '',
    authorContact: '',
    budget: '',
  };
}

export function useProjectSettings(project: ProjectRecord, onProjectUpdated: OnProjectUpdated) {
  const [form, setForm] = useState<ProjectSettingsForm>(() => formFrom(project));
  const [settingsLoaded, setSettingsLoaded] = useState(false);
  const [loadFailed, setLoadFailed] = useState(false);
  const [models, setModels] = useState<ModelInfo[]>([]);
  const [languages, setLanguages] = useState<string[]>([]);
  const [template, setTemplate] = useState(() => recordTemplate(project));
  const [guideOpen, setGuideOpen] = useState(false);
  const [applying, setApplying] = useState(false);
  const [applied, setApplied] = useState(false);
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const [error, setError] = useState('');
  const [cover, setCover] = useState<string | null>(null);
  const alive = useRef(true);
  const rootPath = project.root_path;

  useEffect(() => {
    alive.current = true;
    let cancelled = false;
    setSettingsLoaded(false);
    setLoadFailed(false);
    loadProjectSettings(rootPath)
      .then((stored) => {
        if (cancelled) return;
        setForm((now) => ({
          ...now,
          genre: stored?.genre ?? '',
          tone: stored?.tone ?? '',
          costTier: stored?.cost_tier || 'standard',
          model: stored?.default_model ?? '',
          language: stored?.language ?? '',
          authorName: stored?.author_name ?? '',
          penName: stored?.pen_name ?? '',
          authorContact: stored?.author_contact ?? '',
          budget: budgetText(stored?.ai_monthly_budget_usd),
        }));
        setCover(stored?.cover_image ?? null);
        setSettingsLoaded(true);
      })
      .catch(() => !cancelled && setLoadFailed(true));
    loadModels().then((list) => !cancelled && list && setModels(list));
    loadSpellingLanguages()
      .then((found) => !cancelled && setLanguages(found.languages))
      .catch(() => undefined); // the field then offers the project's language alone
    return () => {
      cancelled = true;
      alive.current = false;
    };
  }, [rootPath]);

  const update = (change: Partial<ProjectSettingsForm>) => setForm((now) => ({ ...now, ...change }));

  const save = async () => {
    setSaving(true);
    setSaved(false);
    setError('');
    const problem = projectFormProblem(form);
    if (problem) {
      setError(problem);
      setSaving(false);
      return;
    }
    try {
      const body = buildProjectSaveBody(project, form);
      const reply = await saveProjectSettings(body);
      if (!alive.current) return;
      setSaved(true);
      onProjectUpdated(projectAfterSave(project, reply, body.default_model as string | null));
    } catch (failure) {
      if (alive.current) setError(failureText(failure, 'Could not save.'));
    } finally {
      if (alive.current) setSaving(false);
    }
  };

  const apply = async () => {
    setApplying(true);
    setApplied(false);
    setError('');
    try {
      const text = await applyOutlineTemplate(rootPath, template);
      if (!alive.current) return;
      setApplied(true);
      onProjectUpdated({ ...project, outline_template: template }, { outlineReplaced: { text } });
    } catch (failure) {
      if (alive.current) setError(failureText(failure, 'Could not apply template.'));
    } finally {
      if (alive.current) setApplying(false);
    }
  };

  /** Copies a picture the author picks into the project as its cover (or removes the cover). */
  const changeCover = async (source: string | null) => {
    setError('');
    try {
      const stored = source === null ? await removeCoverImage(rootPath) : await setCoverImage(rootPath, source);
      if (alive.current) setCover(stored?.cover_image ?? null);
    } catch (failure) {
      if (alive.current) setError(failureText(failure, 'Could not change the cover.'));
    }
  };

  const chooseTemplate = (value: string) => {
    setTemplate(value);
    setApplied(false);
  };

  return {
    form,
    update,
    models,
    languages,
    template,
    chooseTemplate,
    cover,
    changeCover,
    templateChanged: template !== recordTemplate(project),
    guideOpen,
    setGuideOpen,
    applying,
    applied,
    apply,
    saving,
    saved,
    save,
    error,
    /** Save stays off until the stored settings were read, so defaults never overwrite them. */
    saveBlocked: !settingsLoaded,
    loadFailed,
  };
}

export type ProjectSettingsState = ReturnType<typeof useProjectSettings>;
