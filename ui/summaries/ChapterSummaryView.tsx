/** The chapter summary view: read, edit, save and (re)generate one chapter's summary. */
import { useEffect, useState } from 'react';
import { failureText } from '../api/client';
import { MarkdownEditor } from '../editor';
import {
  generateChapterSummary,
  readChapterSummary,
  readChapterTitle,
  statusText,
  writeChapterSummary,
  type SummaryProject,
} from './summariesApi';
import { SummaryViewFrame } from './SummaryViewFrame';
import { fileStem, useSaveShortcut, useSummaryDocument } from './useSummaryDocument';

export interface ChapterSummaryViewProps {
  project: SummaryProject;
  chapterFile: string;
  /** The editor font (a font-family list). */
  font: string;
  onBack(): void;
}

export const PURPOSE = 'AI context for drafting and continuity checks. Focus on causality and state changes, not prose.';

const texts = {
  load: { fallback: statusText((s) => `Load failed (${s})`, 'Could not load summary.') },
  save: { fallback: statusText((s) => `Save failed (${s})`, 'Could not save.') },
  generate: { fallback: statusText((s) => `Generation failed (${s})`, 'Generation failed.') },
};

export function ChapterSummaryView({ project, chapterFile, font, onBack }: ChapterSummaryViewProps) {
  const root = project.root_path;
  const identity = `${root}\n${chapterFile}`;
  const summary = useSummaryDocument(identity);
  const { doc, showStatus, beginLoad, takeText, isShown } = summary;
  const [chapterTitle, setChapterTitle] = useState(fileStem(chapterFile));

  useEffect(() => {
    beginLoad(identity);
    setChapterTitle(fileStem(chapterFile));
    readChapterSummary(root, chapterFile, texts.load).then(
      (reply) => {
        if (!isShown(identity)) return;
        takeText(typeof reply?.content === 'string' ? reply.content : '', { exists: reply?.exists === true });
      },
      (error) => {
        if (!isShown(identity)) return;
        takeText('', { error: failureText(error, 'Could not load summary.') });
      },
    );
    readChapterTitle(root, chapterFile).then(
      (title) => isShown(identity) && title && setChapterTitle(title),
      () => undefined,
    );
  }, [identity, root, chapterFile, beginLoad, takeText, isShown]);

  const save = () => summary.saveText((text) => writeChapterSummary(root, chapterFile, text, texts.save));

  async function generate() {
    if (!summary.beginGeneration()) return;
    try {
      const reply = await generateChapterSummary(root, chapterFile, texts.generate);
      if (!isShown(identity)) return;
      takeText(typeof reply?.content === 'string' ? reply.content : '', { exists: true, generating: false });
      showStatus('Summary generated.', 2500);
    } catch (error) {
      summary.failGeneration(error);
    }
  }

  useSaveShortcut(() => void save());

  return (
    <SummaryViewFrame
      doc={doc}
      chapterTitle={chapterTitle}
      label="Chapter Summary"
      generateTooltip="Ask AI to generate a chapter summary from the chapter text"
      onBack={onBack}
      onGenerate={() => void generate()}
      onSave={() => void save()}
      belowHeader={
        <p className="border-b border-line bg-panel px-4 py-1.5 text-xs text-muted">
          Purpose: {PURPOSE}
        </p>
      }
      loadingText="Loading summary..."
      empty={{
        heading: 'No summary yet.',
        text: 'Click Generate with AI to produce a continuity brief from the chapter, or start typing your own below.',
      }}
      editor={
        <MarkdownEditor
          key={`${chapterFile}:${doc.reload}`}
          defaultValue={doc.seed}
          font={font}
          onChange={summary.editorProps.onChange}
          onEditorReady={summary.editorProps.onEditorReady}
        />
      }
    />
  );
}
