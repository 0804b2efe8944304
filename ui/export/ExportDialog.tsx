/**
 * `ExportDialog`: choose chapters, a format (with its look: Word's book or manuscript style, the
 * PDF's page size) and the extras, then export one combined file (to exports/, replacing the
 * previous one, or where the author chooses in the desktop window's save dialog) or a dated
 * snapshot folder. It stays open after an export, with "Show in folder" in the desktop window.
 */
import { AlertCircle, CheckCircle2, FolderOpen, Loader2 } from 'lucide-react';
import type { ReactNode } from 'react';
import type { ProjectRecord } from '../api/records';
import { ModalFrame } from '../kit/dialogParts';
import { ExportChapters } from './ExportChapters';
import type { DocxStyle, PdfTrim } from './exportApi';
import { docxStyles, extras as extraChoices, formats, fullManuscriptText, pdfTrims, takesExtras } from './exportChoices';
import { useExportDialog } from './useExportDialog';

interface ExportDialogProps {
  project: ProjectRecord;
  onClose(): void;
}

function BigButton({ title, text, disabled, onClick }: { title: string; text: string; disabled: boolean; onClick(): void }) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      className="flex w-full flex-col items-start gap-1 rounded-lg border border-line bg-surface px-4 py-3 text-left transition hover:border-brand disabled:cursor-default disabled:opacity-45 disabled:hover:border-line"
    >
      <span className="text-sm font-semibold text-ink">{title}</span>
      <span className="text-xs text-muted">{text}</span>
    </button>
  );
}

function Outcome({ tone, icon, children }: { tone: 'ok' | 'danger'; icon: ReactNode; children: ReactNode }) {
  const colours = tone === 'ok' ? 'border-emerald-500/40 bg-emerald-500/10 text-ok' : 'border-rose-500/40 bg-rose-500/10 text-danger';
  return (
    <div role={tone === 'ok' ? 'status' : 'alert'} className={`flex items-start gap-2 rounded-lg border px-3 py-2.5 text-sm ${colours}`}>
      <span className="mt-0.5 shrink-0">{icon}</span>
      <div className="min-w-0">{children}</div>
    </div>
  );
}

export function ExportDialog({ project, onClose }: ExportDialogProps) {
  const dialog = useExportDialog(project.root_path, project.title);
  const { format, exporting, chapters, selected } = dialog;
  const noneChosen = !chapters.some((chapter) => selected.includes(chapter.filename));
  const proseOnly = !takesExtras(format);

  return (
    <ModalFrame title="Export Manuscript" closeTooltip="Close" onClose={onClose} width="max-w-xl">
      <ExportChapters dialog={dialog} />

      <section aria-label="Export format" className="space-y-2">
        <h3 className="text-sm font-medium">Export format</h3>
        <div className="flex gap-2">
          {formats.map((choice) => (
            <button
              key={choice.value}
              type="button"
              aria-pressed={format === choice.value}
              disabled={exporting}
              onClick={() => dialog.setFormat(choice.value)}
              className={`btn flex-1 ${format === choice.value ? 'btn-primary' : ''}`}
            >
              {choice.button}
            </button>
          ))}
        </div>
        {format === 'docx' && (
          <label className="flex items-center gap-2 text-sm">
            <span>Style</span>
            <select
              aria-label="Style"
              className="field flex-1"
              value={dialog.docxStyle}
              disabled={exporting}
              onChange={(event) => dialog.setDocxStyle(event.target.value as DocxStyle)}
            >
              {docxStyles.map((style) => (
                <option key={style.value} value={style.value}>
                  {style.label}
                </option>
              ))}
            </select>
          </label>
        )}
        {format === 'pdf' && (
          <label className="flex items-center gap-2 text-sm">
            <span>Page size</span>
            <select
              aria-label="Page size"
              className="field flex-1"
              value={dialog.pdfTrim}
              disabled={exporting}
              onChange={(event) => dialog.setPdfTrim(event.target.value as PdfTrim)}
            >
              {pdfTrims.map((trim) => (
                <option key={trim.value} value={trim.value}>
                  {trim.label}
                </option>
              ))}
            </select>
          </label>
        )}
        {proseOnly && (
          <p className="text-xs text-muted">{format.toUpperCase()} export is prose-only -- extras are not included.</p>
        )}
        {dialog.canUseHost && (
          <label className="flex cursor-pointer items-center gap-2 text-sm">
            <input type="checkbox" checked={dialog.askWhere} disabled={exporting} onChange={() => dialog.setAskWhere(!dialog.askWhere)} />
            <span>Choose where to save</span>
            <span className="font-mono text-xs text-dim">otherwise exports/</span>
          </label>
        )}
      </section>

      <section
        aria-label="Include"
        className={`space-y-1.5 rounded-lg border border-line px-3 py-2.5 ${proseOnly ? 'pointer-events-none opacity-50' : ''}`}
      >
        <h3 className="text-sm font-medium">
          Include{proseOnly && <span className="font-normal text-muted"> (Markdown / TXT only)</span>}
        </h3>
        {extraChoices.map((extra) => (
          <label key={extra.member} className="flex cursor-pointer items-center gap-2 text-sm">
            <input
              type="checkbox"
              checked={dialog.extras[extra.member]}
              disabled={exporting || proseOnly}
              onChange={() => dialog.toggleExtra(extra.member)}
            />
            <span>{extra.label}</span>
            <span className="font-mono text-xs text-dim">{extra.source}</span>
          </label>
        ))}
      </section>

      <div className="space-y-2">
        <BigButton
          title="Full Manuscript"
          text={fullManuscriptText(format)}
          disabled={exporting || noneChosen}
          onClick={() => dialog.start('full-manuscript')}
        />
        <BigButton
          title="Snapshot"
          text="Save a dated copy of selected chapters and project settings. Each snapshot is a new folder so you can look back at earlier versions."
          disabled={exporting || noneChosen}
          onClick={() => dialog.start('snapshot')}
        />
      </div>

      {noneChosen && chapters.length > 0 && <p className="text-sm text-warn">Pick at least one chapter to export.</p>}
      {exporting && (
        <p className="flex items-center gap-2 text-sm text-muted">
          <Loader2 size={15} className="animate-spin" /> Exporting...
        </p>
      )}
      {dialog.result && (
        <Outcome tone="ok" icon={<CheckCircle2 size={16} />}>
          <p>{dialog.result.message}</p>
          <p className="mt-0.5 truncate font-mono text-xs text-muted" title={dialog.result.output_path}>
            {dialog.result.output_path}
          </p>
          {dialog.canUseHost && (
            <button type="button" className="btn mt-1.5" onClick={dialog.showResult}>
              <FolderOpen size={14} aria-hidden />
              Show in folder
            </button>
          )}
        </Outcome>
      )}
      {dialog.error && (
        <Outcome tone="danger" icon={<AlertCircle size={16} />}>
          {dialog.error}
        </Outcome>
      )}
    </ModalFrame>
  );
}
