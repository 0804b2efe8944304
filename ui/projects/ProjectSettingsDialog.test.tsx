import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { requestsTo, status, stubBackend, type Routes } from '../api/testBackend';
import type { ModelInfo } from '../kit/models/models';
import type { ProjectRecord } from '../api/records';
import { ProjectSettingsDialog } from './ProjectSettingsDialog';

// Rendering the whole dialog per keystroke is slow on a loaded machine.
vi.setConfig({ testTimeout: 20_000 });

const project: ProjectRecord = {
  root_path: '/books/moon',
  title: 'Moon',
  description: 'A tale',
  content_mode_default: 'general',
  default_model: 'openai/gpt-4o-mini',
  outline_template: 'novel',
  series_id: null,
};

function model(id: string, name: string, over: Partial<ModelInfo> = {}): ModelInfo {
  return { id, name, is_free: false, cost_input_per_million: 0.15, output_modalities: ['text'], is_moderated: false, ...over };
}

const models = [model('openai/gpt-4o-mini', 'GPT-4o mini'), model('deepseek/deepseek-chat', 'DeepSeek', { is_free: true })];

function spent(cost_usd: number, calls: number) {
  return { calls, prompt_tokens: 1000, completion_tokens: 100, cost_usd, unpriced_calls: 0 };
}

function open(extra: Routes = {}, record: ProjectRecord = project) {
  const backend = stubBackend({
    'GET /api/projects/settings': {
      genre: 'fantasy',
      tone: 'grim',
      default_model: 'openai/gpt-4o-mini',
      language: 'en_GB',
      ai_monthly_budget_usd: 5,
    },
    'GET /api/ai/models': models,
    'GET /api/ai/spend': {
      month: spent(1.25, 3),
      last_30_days: spent(2.5, 6),
      by_feature: { advisor_pass: spent(2.5, 6) },
      by_model: { 'openai/gpt-4o-mini': spent(2.5, 6) },
      budget_usd: 5,
    },
    'PUT /api/projects/settings': { title: 'Moon Rising', description: 'A tale', content_mode_default: 'mature' },
    'POST /api/projects/apply-outline-template': { content: '# Outline\n' },
    ...extra,
  });
  const onProjectUpdated = vi.fn();
  render(<ProjectSettingsDialog project={record} onClose={() => undefined} onProjectUpdated={onProjectUpdated} />);
  return { backend, onProjectUpdated };
}

const saveButton = () => screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement;
const applyButton = () => screen.getByRole('button', { name: 'Apply Template' }) as HTMLButtonElement;

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('ProjectSettingsDialog', () => {
  it('loads the stored settings, saves the form and hands back the changed record', async () => {
    const user = userEvent.setup();
    const { backend, onProjectUpdated } = open();
    await waitFor(() => expect((screen.getByLabelText('Genre') as HTMLInputElement).value).toBe('fantasy'));
    expect(requestsTo(backend, 'GET /api/projects/settings')[0].query.root_path).toBe('/books/moon');
    expect((screen.getByLabelText('Model Quality Floor') as HTMLSelectElement).selectedOptions[0].text).toBe(
      'Standard ($1-15/M input)',
    );
    expect(screen.getByText('This project will use gpt-4o-mini for all AI requests.')).toBeTruthy();

    await user.click(screen.getByLabelText(/^Mature/));
    expect(screen.getByText('Hiding known moderated providers (mature mode).')).toBeTruthy();
    const options = [...(screen.getByLabelText('Project Model') as HTMLSelectElement).options].map((o) => o.text);
    expect(options).toEqual(['Use global default', 'DeepSeek (free)']);
    await user.selectOptions(screen.getByLabelText('Project Model'), '');
    expect(screen.queryByText(/This project will use/)).toBeNull();
    await user.clear(screen.getByLabelText('Title'));
    await user.type(screen.getByLabelText('Title'), '   ');
    await user.click(saveButton());

    await waitFor(() => expect(onProjectUpdated).toHaveBeenCalledTimes(1));
    expect(requestsTo(backend, 'PUT /api/projects/settings')[0].body).toEqual({
      root_path: '/books/moon',
      title: 'Moon',
      description: 'A tale',
      genre: 'fantasy',
      tone: 'grim',
      content_mode_default: 'mature',
      cost_tier: 'standard',
      default_model: null,
      language: 'en_GB',
      author_name: '',
      pen_name: '',
      author_contact: '',
      ai_monthly_budget_usd: 5,
    });
    expect(screen.getByTestId('project-spend').textContent).toContain('This month: $1.25');
    expect(onProjectUpdated.mock.calls[0]).toEqual([
      { ...project, title: 'Moon Rising', content_mode_default: 'mature', default_model: null },
    ]);
  });

  it('keeps Save off when the stored settings could not be read, and falls back to a model text field', async () => {
    const { backend } = open({ 'GET /api/projects/settings': status(500, {}), 'GET /api/ai/models': status(502, {}) });
    await screen.findByText(/Save is turned off to keep the stored genre/);
    expect(saveButton().disabled).toBe(true);
    expect(screen.getByPlaceholderText('e.g. anthropic/claude-3.5-sonnet (leave blank for global)')).toBeTruthy();
    expect(requestsTo(backend, 'PUT /api/projects/settings')).toHaveLength(0);
  });

  it('shows a failed save in the footer and stays open', async () => {
    const user = userEvent.setup();
    const { onProjectUpdated } = open({ 'PUT /api/projects/settings': status(409, { detail: 'Title already used.' }) });
    await waitFor(() => expect(saveButton().disabled).toBe(false));
    await user.click(saveButton());
    expect((await screen.findByRole('alert')).textContent).toBe('Title already used.');
    expect(onProjectUpdated).not.toHaveBeenCalled();
  });

  it('guides by the unsaved content mode and floor', async () => {
    const user = userEvent.setup();
    open();
    await user.click(screen.getByRole('button', { name: /Model Choosing Guide/ }));
    expect(screen.getByText('At the Standard tier:')).toBeTruthy();
    expect(screen.getByText('This is a balanced setup. Good quality AI feedback at a reasonable cost.')).toBeTruthy();
    await user.click(screen.getByLabelText(/^Explicit/));
    await user.selectOptions(screen.getByLabelText('Model Quality Floor'), 'premium');
    expect(screen.getByText('At the Premium tier:')).toBeTruthy();
    expect(screen.getByText('$2.00 - $6.00')).toBeTruthy();
    expect(screen.getByText(/^Good choice for explicit fiction\./)).toBeTruthy();
    expect(screen.getByText(/^Free models like Mistral and Gemma/)).toBeTruthy();
  });

  it('applies a changed template and tells the workspace the outline was replaced', async () => {
    const user = userEvent.setup();
    const { backend, onProjectUpdated } = open();
    expect(applyButton().disabled).toBe(true);
    expect(screen.queryByText(/Applying will replace/)).toBeNull();
    await user.click(screen.getByLabelText(/^Short Story/));
    expect(screen.getByText('Applying will replace the current outline.md. This cannot be undone.')).toBeTruthy();
    await user.click(applyButton());
    await waitFor(() => expect(onProjectUpdated).toHaveBeenCalled());
    expect(requestsTo(backend, 'POST /api/projects/apply-outline-template')[0].body).toEqual({
      root_path: '/books/moon',
      template_type: 'short_story',
    });
    expect(onProjectUpdated.mock.calls[0]).toEqual([
      { ...project, outline_template: 'short_story' },
      { outlineReplaced: { text: '# Outline\n' } },
    ]);
  });

  it('shows the series box and a failed apply', async () => {
    const user = userEvent.setup();
    open({ 'POST /api/projects/apply-outline-template': status(500, {}) }, { ...project, series_id: 's1', series_path: '/books/saga' });
    expect(screen.getByText('Series path: /books/saga')).toBeTruthy();
    await user.click(screen.getByLabelText(/^Short Story/));
    await user.click(applyButton());
    expect(await screen.findByText('Failed to apply template.')).toBeTruthy();
  });
});
