import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { requestsTo, status, unreachable } from '../api/testBackend';
import { ProfileEditor } from './ProfileEditor';
import type { TraitBlock } from './profileRecord';
import { profileBackend, project, record } from './profileTestKit';

const trait = (id: string, name: string, description: string, importance = 'present'): TraitBlock => ({ id, trait: name, description, importance });

async function showKael(change: Parameters<typeof record>[2] = () => {}, extra = {}) {
  const kael = record('character', 'Kael', change);
  const sent = profileBackend([kael], extra);
  render(<ProfileEditor project={project} initialType="character" onBack={vi.fn()} ports={{ confirm: () => true, chooseFile: async () => null }} />);
  fireEvent.click(await screen.findByRole('button', { name: /^Kael/ }));
  await screen.findByRole('heading', { level: 1, name: 'Kael' });
  return sent;
}

const section = (name: string) => screen.getByRole('region', { name });

describe('the profile AI tools', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it('asks for content before summarising an empty section, and sends nothing', async () => {
    const sent = await showKael((r) => (r.sections.notes.content = '   \n  '));
    fireEvent.click(within(section('Motivations')).getByRole('button', { name: 'Generate' }));
    expect(await screen.findByText('Error: Section is empty -- add some content before generating a summary.')).toBeTruthy();
    fireEvent.click(within(section('Notes')).getByRole('button', { name: 'Generate' }));
    expect(requestsTo(sent, 'POST /api/ai/generate-section-summary')).toHaveLength(0);
    expect(within(section('Notes')).getByRole('button', { name: 'Generate' })).toHaveProperty('disabled', false);
  });

  it('summarises a trait section from its trait lines and fills in the summary', async () => {
    const sent = await showKael((r) => (r.sections.motivations.trait_blocks = [trait('a', 'Duty', 'Serves.', 'core'), trait('b', '', 'Two\nlines')]), {
      'POST /api/ai/generate-section-summary': { section_summary: 'Driven by duty.' },
    });
    fireEvent.click(within(section('Motivations')).getByRole('button', { name: 'Generate' }));
    await waitFor(() => expect((screen.getByRole('textbox', { name: 'AI Summary: Motivations' }) as HTMLTextAreaElement).value).toBe('Driven by duty.'));
    expect(requestsTo(sent, 'POST /api/ai/generate-section-summary')[0].body).toEqual({
      profile_name: 'Kael',
      profile_type: 'character',
      project_path: project.root_path,
      content_mode: 'mature',
      section_heading: 'Motivations',
      section_content: '- Duty [core]: Serves.\n-  [present]: Two\n  lines',
    });
    expect(screen.getByText('Unsaved')).toBeTruthy();
  });

  it.each([
    [['Kael & Sera', 'Kael & Dren', 'Council'], 'Folded in 3 relationship profiles:'],
    [['Kael & Sera'], 'Folded in 1 relationship profile:'],
  ])('sends the context text without the old summary and shows what was folded in (%j)', async (sources, line) => {
    const sent = await showKael(
      (r) => {
        r.full_ai_summary = 'OLD SUMMARY';
        r.sections.overview.content = 'A soldier.';
      },
      { 'POST /api/ai/generate-full-summary': { full_summary: 'New summary.', relationship_sources_used: sources } },
    );
    fireEvent.click(within(section('Full AI Summary')).getByRole('button', { name: 'Generate' }));
    expect(await screen.findByText(line)).toBeTruthy();
    for (const name of sources) expect(within(section('Full AI Summary')).getByText(name)).toBeTruthy();
    const body = requestsTo(sent, 'POST /api/ai/generate-full-summary')[0].body;
    expect(body.profile_content).toBe('Profile: Kael (character)\nRole: unspecified\n\n## Overview\nA soldier.\n');
    expect((screen.getByRole('textbox', { name: 'Full AI Summary' }) as HTMLTextAreaElement).value).toBe('New summary.');
  });

  it('reports generation failures in the banner and leaves the record alone', async () => {
    await showKael((r) => (r.sections.overview.content = 'x'), { 'POST /api/ai/generate-full-summary': unreachable });
    fireEvent.click(within(section('Full AI Summary')).getByRole('button', { name: 'Generate' }));
    expect(await screen.findByText('Error: Could not generate full summary. The Tessaly backend did not answer.')).toBeTruthy();
    expect(screen.getByText('Saved')).toBeTruthy();
  });

  it('audits nothing without trait blocks, and shows flags with or without the arrow', async () => {
    const sent = await showKael(() => {}, {});
    fireEvent.click(screen.getByRole('button', { name: 'Audit Importance Levels' }));
    expect(await screen.findByText('All importance levels look reasonable. No mismatches found.')).toBeTruthy();
    expect(requestsTo(sent, 'POST /api/ai/audit-importance')).toHaveLength(0);
    cleanup();

    const sent2 = await showKael((r) => (r.sections.voice_notes.trait_blocks = [trait('a', 'Whistles', 'Tunelessly.', 'core')]), {
      'POST /api/ai/audit-importance': {
        flags: [
          { trait: 'Whistles', current_importance: 'core', suggested_importance: 'present', reason: 'A habit.' },
          { trait: 'Limp', current_importance: '', suggested_importance: 'core', reason: 'No level given.' },
        ],
      },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Audit Importance Levels' }));
    expect(await screen.findByText('core → present')).toBeTruthy();
    expect(screen.getByText('No level given.')).toBeTruthy();
    expect(screen.getAllByText(/→/)).toHaveLength(1);
    expect(requestsTo(sent2, 'POST /api/ai/audit-importance')[0].body.trait_blocks).toEqual([
      { trait: 'Whistles', description: 'Tunelessly.', importance: 'core', section_heading: 'Voice Notes' },
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(screen.queryByText('Importance Audit Results')).toBeNull();
  });

  it('shows a failed audit as a single flag', async () => {
    await showKael((r) => (r.sections.voice_notes.trait_blocks = [trait('a', 'Whistles', 'Tunelessly.')]), {
      'POST /api/ai/audit-importance': status(502, { detail: 'Provider down' }),
    });
    fireEvent.click(screen.getByRole('button', { name: 'Audit Importance Levels' }));
    expect(await screen.findByText('Audit failed. Check your API key and model settings.')).toBeTruthy();
    expect(screen.getByText('Error')).toBeTruthy();
  });

  it('a failed trim shows the failure sentence and offers nothing to apply', async () => {
    const long = Array.from({ length: 130 }, () => 'word').join(' ');
    await showKael((r) => (r.sections.physical_traits.trait_blocks = [trait('a', 'Build', long, 'background')]), {
      'POST /api/ai/trim-trait': status(500, {}),
    });
    fireEvent.click(screen.getByRole('button', { name: 'Trim' }));
    expect(await screen.findByText('Failed to generate trim suggestion. Check your API key and model settings.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Apply' })).toBeNull();
    expect((screen.getByRole('textbox', { name: 'Trait description' }) as HTMLTextAreaElement).value).toBe(long);
  });

  it('a blank description disables the preview and its trim sends nothing', async () => {
    const long = Array.from({ length: 400 }, () => 'word').join(' ');
    const sent = await showKael((r) => (r.sections.physical_traits.trait_blocks = [trait('a', '   ', long, 'core'), trait('b', 'Eyes', ' ', 'core')]));
    const previews = screen.getAllByRole('button', { name: 'How AI uses this trait' });
    expect(previews.map((b) => (b as HTMLButtonElement).disabled)).toEqual([true, true]);
    fireEvent.click(screen.getByRole('button', { name: 'Trim' }));
    await act(async () => {});
    expect(requestsTo(sent, 'POST /api/ai/trim-trait')).toHaveLength(0);
  });

  it('previews how the AI uses a trait', async () => {
    const sent = await showKael((r) => (r.sections.voice_notes.trait_blocks = [trait('a', 'Clipped', 'Short orders.')]), {
      'POST /api/ai/generate-usage-preview': { usage_preview: 'He will bark orders.' },
    });
    fireEvent.click(screen.getByRole('button', { name: 'How AI uses this trait' }));
    expect(await screen.findByText('He will bark orders.')).toBeTruthy();
    expect(requestsTo(sent, 'POST /api/ai/generate-usage-preview')[0].body).toMatchObject({
      section_heading: 'Voice Notes',
      trait: 'Clipped',
      description: 'Short orders.',
      importance: 'present',
    });
  });
});

describe('the find bar', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it('replacing the second of three moves to what was the third', async () => {
    vi.stubGlobal('requestAnimationFrame', (run: FrameRequestCallback) => setTimeout(() => run(0), 0));
    await showKael((r) => (r.sections.notes.content = 'ash, ash and ash'));
    act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'F', ctrlKey: true })));
    const bar = screen.getByRole('search', { name: 'Find and replace' });
    fireEvent.change(within(bar).getByRole('textbox', { name: 'Find' }), { target: { value: 'ash' } });
    expect(within(bar).getByText('3 matches')).toBeTruthy();
    fireEvent.keyDown(within(bar).getByRole('textbox', { name: 'Find' }), { key: 'Enter' });
    fireEvent.keyDown(within(bar).getByRole('textbox', { name: 'Find' }), { key: 'Enter' });
    expect(within(bar).getByText('2 of 3')).toBeTruthy();
    fireEvent.change(within(bar).getByRole('textbox', { name: 'Replace with' }), { target: { value: 'ember' } });
    fireEvent.click(within(bar).getByRole('button', { name: 'Replace' }));
    expect(await within(bar).findByText('2 of 2')).toBeTruthy();
    expect((screen.getByRole('textbox', { name: 'Notes' }) as HTMLTextAreaElement).value).toBe('ash, ember and ash');
    expect(within(bar).getByRole('button', { name: 'Replace All' }).getAttribute('title')).toBe('Replace all 2 match(es)');
    fireEvent.keyDown(within(bar).getByRole('textbox', { name: 'Replace with' }), { key: 'Escape' });
    expect(screen.queryByRole('search')).toBeNull();
  });
});
