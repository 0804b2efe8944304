/** The scene summary view: read, edit, save, regenerate and delete one numbered scene summary. */
import { useEffect, useState } from 'react';
import { failureText } from '../api/client';
import { MarkdownEditor } from '../editor';
import {
  generateSceneSummary,
  readChapterTitle,
  readSceneSummary,
  removeSceneSummary,
  splitChapterScenes,
  statusText,
  writeSceneSummary,
  type SummaryProject,
} from './summariesApi';
import { SummaryViewFrame, summaryButtonClass } from './SummaryViewFrame';
import { fileStem, useSaveShortcut, useSummaryDocument } from './useSummaryDocument';

export interface SceneSummaryViewProps {
  project: SummaryProject;
  chapterFile: string;
  sceneIndex: number;
  font: string;
  onBack(): void;
  /** Reloads this chapter's scene list in the navigator. */
  onSidebarRefresh(): void;
}

const texts = {
  load: { fallback: statusText((s) => `Load failed (${s})`, 'Could not load scene summary.') },
  save: { fallback: statusText((s) => `Save failed (${s})`, 'Could not save.') },
  split: { fallback: statusText((s) => `Split failed (${s})`, 'Generation failed.') },
  generate: { fallback: statusText((s) => `Generation failed (${s})`, 'Generation failed.') },
  store: { fallback: statusText((s) => `Save after generation failed (${s})`, 'Generation failed.') },
  remove: { fallback: statusText((s) => `Delete failed (${s})`, 'Could not delete scene summary.') },
};

export function missingSceneMessage(index: number): string {
  return `Scene ${index} no longer exists in this chapter. The writer may have removed scene breaks. Refresh the sidebar.`;
}

export function SceneSummaryView(props: SceneSummaryViewProps) {
  const { project, chapterFile, sceneIndex, font, onBack, onSidebarRefresh } = props;
  const root = project.root_path;
  const identity = `${root}\n${chapterFile}\n${sceneIndex}`;
  const summary = useSummaryDocument(identity);
  const { doc, patch, showStatus, beginLoad, takeText, isShown } = summary;
  const [chapterTitle, setChapterTitle] = useState(fileStem(chapterFile));
  const [title, setTitle] = useState('');

  useEffect(() => {
    beginLoad(identity);
    setTitle('');
    setChapterTitle(fileStem(chapterFile));
    readSceneSummary(root, chapterFile, sceneIndex, texts.load).then(
      (reply) => {
        if (!isShown(identity)) return;
        setTitle(typeof reply?.title === 'string' ? reply.title : '');
        takeText(typeof reply?.content === 'string' ? reply.content : '', { exists: reply?.exists === true });
      },
      (error) => {
        if (!isShown(identity)) return;
        takeText('', { error: failureText(error, 'Could not load scene summary.') });
      },
    );
    readChapterTitle(root, chapterFile).then(
      (name) => isShown(identity) && name && setChapterTitle(name),
      () => undefined,
    );
  }, [identity, root, chapterFile, sceneIndex, beginLoad, takeText, isShown]);

  const save = () =>
    summary.saveText(
      (text) => writeSceneSummary(root, chapterFile, sceneIndex, title.trim() || 'Scene', text, texts.save),
      onSidebarRefresh,
    );

  async function generate() {
    const hint = title.trim();
    if (!summary.beginGeneration()) return;

    let draft;
    try {
      const split = await splitChapterScenes(root, chapterFile, texts.split);
      const scene = (Array.isArray(split?.scenes) ? split.scenes : []).find((s) => s.index === sceneIndex);
      if (!scene) throw new Error(missingSceneMessage(sceneIndex));
      if (!isShown(identity)) return;
      draft = await generateSceneSummary(root, chapterFile, scene.text, hint || scene.title || null, texts.generate);
    } catch (error) {
      summary.failGeneration(error);
      return;
    }
    // A reply for a scene no longer shown is dropped, and so is storing it.
    if (!isShown(identity)) return;
    const newTitle = draft?.title || 'Scene';
    const content = typeof draft?.content === 'string' ? draft.content : '';
    setTitle(newTitle);
    takeText(content);

    try {
      await writeSceneSummary(root, chapterFile, sceneIndex, newTitle, content, texts.store);
    } catch (error) {
      // The generated text is on screen but not stored: keep it marked unsaved so Save stays offered.
      if (isShown(identity)) patch({ unsaved: true });
      summary.failGeneration(error);
      return;
    }
    onSidebarRefresh();
    if (!isShown(identity)) return;
    patch({ generating: false, exists: true });
    showStatus('Summary generated.', 2500);
  }

  async function remove() {
    if (!window.confirm(`Delete the summary for scene ${sceneIndex}? The scene text in the chapter is untouched.`)) return;
    try {
      await removeSceneSummary(root, chapterFile, sceneIndex, texts.remove);
    } catch (error) {
      if (isShown(identity)) patch({ error: failureText(error, 'Could not delete scene summary.') });
      return;
    }
    onSidebarRefresh();
    if (isShown(identity)) onBack();
  }

  useSaveShortcut(() => void save());

  return (
    <SummaryViewFrame
      doc={doc}
      chapterTitle={chapterTitle}
      label={`Scene ${sceneIndex}`}
      generateTooltip="Ask AI to summarize this scene from the chapter text"
      onBack={onBack}
      onGenerate={() => void generate()}
      onSave={() => void save()}
      extraButtons={
        doc.exists && (
          <button type="button" className={summaryButtonClass} title="Delete this scene summary" onClick={() => void remove()}>
            Delete
          </button>
        )
      }
      belowHeader={
        <label className="flex items-center gap-2 border-b border-line px-4 py-1.5 text-sm">
          <span className="text-muted">Title:</span>
          <input
            type="text"
            value={title}
            placeholder="Untitled scene"
            className="field flex-1 py-1"
            onChange={(event) => {
              setTitle(event.target.value);
              summary.markEdited();
            }}
          />
        </label>
      }
      loadingText="Loading scene summary..."
      empty={{
        heading: `No summary for scene ${sceneIndex} yet.`,
        text: 'Click Generate with AI to summarize this scene from the chapter text, or type your own below.',
      }}
      editor={
        <MarkdownEditor
          key={`${chapterFile}:${sceneIndex}:${doc.reload}`}
          defaultValue={doc.seed}
          font={font}
          onChange={summary.editorProps.onChange}
          onEditorReady={summary.editorProps.onEditorReady}
        />
      }
    />
  );
}
