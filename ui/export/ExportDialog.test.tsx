import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ExportDialog } from './ExportDialog';
import { deferred, requestsTo, status, stubBackend } from '../api/testBackend';

const project = { root_path: '/books/tide', title: 'Tide' };
const chapters = ['01-arrival', '02-dawn', '03-storm'].map((stem) => ({ filename: `${stem}.md`, title: stem.slice(3), path: '' }));
const done = { export_type: 'full-manuscript', output_path: '/books/tide/exports/Tide.epub', message: 'Exported 3 chapters to exports/Tide.epub.' };

function show(onClose = vi.fn()) {
  render(<ExportDialog project={project} onClose={onClose} />);
  return onClose;
}

const button = (name: string | RegExp) => screen.getByRole('button', { name }) as HTMLButtonElement;
const openChapters = () => fireEvent.click(button(/^Chapters/));

describe('ExportDialog', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it('exports every chapter as chosen and shows the result; the dialog stays open', async () => {
    const sent = stubBackend({ 'GET /api/documents/chapters': chapters, 'POST /api/export/full-manuscript': done });
    show();
    expect(await screen.findByText('All 3 chapters')).toBeTruthy();
    fireEvent.click(button('EPUB'));
    fireEvent.click(button(/^Full Manuscript/));
    expect(await screen.findByText('Exported 3 chapters to exports/Tide.epub.')).toBeTruthy();
    expect(screen.getByTitle('/books/tide/exports/Tide.epub')).toBeTruthy();
    expect(requestsTo(sent, 'POST /api/export/full-manuscript')[0].body).toEqual({
      folder_path: '/books/tide',
      format: 'epub',
      include_chapter_summaries: false,
      include_scene_summaries: false,
      include_notes: false,
      include_profiles: false,
      chapter_filenames: null,
      docx_style: 'book',
      pdf_trim: '6x9',
      destination: null,
    });
    expect(button(/^Snapshot/).disabled).toBe(false);
    expect(screen.queryByText('Choose where to save')).toBeNull();  // no save dialog in a browser
    expect(screen.queryByRole('button', { name: /Show in folder/ })).toBeNull();
  });

  it('sends the Word style and the PDF page size with the format they belong to', async () => {
    const sent = stubBackend({ 'GET /api/documents/chapters': chapters, 'POST /api/export/full-manuscript': done });
    show();
    await screen.findByText('All 3 chapters');
    fireEvent.click(button('DOCX'));
    fireEvent.change(screen.getByLabelText('Style'), { target: { value: 'manuscript' } });
    fireEvent.click(button(/^Full Manuscript/));
    await screen.findByRole('status');
    fireEvent.click(button('PDF'));
    expect(screen.queryByLabelText('Style')).toBeNull();
    fireEvent.change(screen.getByLabelText('Page size'), { target: { value: 'a4' } });
    fireEvent.click(button(/^Full Manuscript/));
    await act(async () => {});
    const bodies = requestsTo(sent, 'POST /api/export/full-manuscript').map((request) => request.body);
    expect(bodies[0]).toMatchObject({ format: 'docx', docx_style: 'manuscript' });
    expect(bodies[1]).toMatchObject({ format: 'pdf', pdf_trim: 'a4' });
  });

  it('in the desktop window: the save dialog chooses the file, a cancel exports nothing, and the file shows in its folder', async () => {
    const calls: { call: string; args: Record<string, unknown> }[] = [];
    const answers = ['/home/ada/Desktop/Tide.pdf', null, null];
    vi.stubGlobal('webkit', {
      messageHandlers: {
        tessaly: {
          postMessage: async (message: { call: string; args: Record<string, unknown> }) => {
            if (message.call === 'sessionToken') return 'token';
            calls.push(message);
            return message.call === 'saveDialog' ? answers.shift() : null;
          },
        },
      },
    });
    const sent = stubBackend({
      'GET /api/documents/chapters': chapters,
      'POST /api/export/full-manuscript': { ...done, output_path: '/home/ada/Desktop/Tide.pdf' },
    });
    show();
    await screen.findByText('All 3 chapters');
    fireEvent.click(button('PDF'));
    fireEvent.click(screen.getByRole('checkbox', { name: /Choose where to save/ }));
    fireEvent.click(button(/^Full Manuscript/));
    await screen.findByRole('status');
    expect(calls[0]).toEqual({
      call: 'saveDialog',
      args: { title: 'Export Manuscript', name: 'Tide.pdf', folder: '/books/tide/exports', filters: [{ name: 'print-ready PDF (.pdf)', extensions: ['pdf'] }] },
    });
    expect(requestsTo(sent, 'POST /api/export/full-manuscript')[0].body.destination).toBe('/home/ada/Desktop/Tide.pdf');
    fireEvent.click(button(/Show in folder/));
    await act(async () => {});
    expect(calls[1]).toEqual({ call: 'showInFolder', args: { path: '/home/ada/Desktop/Tide.pdf' } });

    fireEvent.click(button(/^Full Manuscript/));  // cancelled: nothing is exported
    await act(async () => {});
    expect(requestsTo(sent, 'POST /api/export/full-manuscript')).toHaveLength(1);
  });

  it('a chapter unticked and ticked again goes last; DOCX keeps the dimmed Notes tick; snapshots go as Markdown', async () => {
    const sent = stubBackend({
      'GET /api/documents/chapters': chapters,
      'POST /api/export/full-manuscript': done,
      'POST /api/export/snapshot': { ...done, export_type: 'snapshot' },
    });
    show();
    await screen.findByText('All 3 chapters');
    openChapters();
    fireEvent.click(screen.getByRole('checkbox', { name: /arrival/ }));
    expect(screen.getByText('2 of 3')).toBeTruthy();
    fireEvent.click(screen.getByRole('checkbox', { name: /dawn/ }));
    fireEvent.click(screen.getByRole('checkbox', { name: /arrival/ }));
    fireEvent.click(screen.getByRole('checkbox', { name: /Notes/ }));
    fireEvent.click(button('DOCX'));
    expect(screen.getByText('DOCX export is prose-only -- extras are not included.')).toBeTruthy();
    expect(screen.getByText('(Markdown / TXT only)')).toBeTruthy();
    const notes = screen.getByRole('checkbox', { name: /Notes/ }) as HTMLInputElement;
    expect(notes.checked && notes.disabled).toBe(true);
    fireEvent.click(button(/^Full Manuscript/));
    await screen.findByRole('status');
    expect(requestsTo(sent, 'POST /api/export/full-manuscript')[0].body).toMatchObject({
      format: 'docx',
      include_notes: true,
      chapter_filenames: ['03-storm.md', '01-arrival.md'],
    });
    fireEvent.click(button('EPUB'));
    fireEvent.click(button(/^Snapshot/));
    await act(async () => {});
    expect(requestsTo(sent, 'POST /api/export/snapshot')[0].body.format).toBe('markdown');
  });

  it('with nothing chosen both exports are disabled and a warning shows', async () => {
    stubBackend({ 'GET /api/documents/chapters': chapters });
    show();
    await screen.findByText('All 3 chapters');
    openChapters();
    fireEvent.click(button('Clear'));
    expect(screen.getByText('None selected')).toBeTruthy();
    expect(screen.getByText('Pick at least one chapter to export.')).toBeTruthy();
    expect(button(/^Full Manuscript/).disabled).toBe(true);
    expect(button(/^Snapshot/).disabled).toBe(true);
    expect(button('Clear').disabled).toBe(true);
    fireEvent.click(button('Select all'));
    expect(screen.getByText('All 3 chapters')).toBeTruthy();
  });

  it('a project without chapters: "loading...", the empty note, no warning, nothing to export', async () => {
    stubBackend({ 'GET /api/documents/chapters': [] });
    show();
    await act(async () => {});
    expect(screen.getByText('loading...')).toBeTruthy();
    openChapters();
    expect(screen.getByText('No chapters found in manuscript/.')).toBeTruthy();
    expect(screen.queryByText('Pick at least one chapter to export.')).toBeNull();
    expect(button(/^Full Manuscript/).disabled).toBe(true);
  });

  it('a failed chapter list shows only in the chapters box', async () => {
    stubBackend({ 'GET /api/documents/chapters': status(404, { detail: 'Project not found.' }) });
    show();
    expect(await screen.findByText('load failed')).toBeTruthy();
    openChapters();
    expect(screen.getByText('Project not found.')).toBeTruthy();
    expect(button(/^Snapshot/).disabled).toBe(true);
  });

  it('while exporting: a spinner and nothing to click; a failure keeps every choice', async () => {
    const held = deferred();
    stubBackend({ 'GET /api/documents/chapters': chapters, 'POST /api/export/full-manuscript': () => held.promise });
    show();
    await screen.findByText('All 3 chapters');
    fireEvent.click(button('.TXT'));
    fireEvent.click(button(/^Full Manuscript/));
    expect(screen.getByText('Exporting...')).toBeTruthy();
    expect(button('.MD').disabled).toBe(true);
    expect(button(/^Snapshot/).disabled).toBe(true);
    await act(async () => held.resolve(status(500, 'broken')));
    expect((await screen.findByRole('alert')).textContent).toBe('Export failed.');
    expect(button('.TXT').getAttribute('aria-pressed')).toBe('true');
    expect(screen.queryByText('Exporting...')).toBeNull();
  });

  it('closes from the close button and the dark area', async () => {
    stubBackend({ 'GET /api/documents/chapters': chapters });
    const onClose = show();
    await screen.findByText('All 3 chapters');
    fireEvent.click(button('Close'));
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement!);
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
