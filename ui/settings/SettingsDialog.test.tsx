import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { requestsTo, status, stubBackend, type Routes, type SentRequest } from '../api/testBackend';
import type { AppSettings } from './settingsForm';
import { SettingsDialog } from './SettingsDialog';

// Keys are pasted: typing them one keystroke at a time re-renders the whole dialog each time.
vi.setConfig({ testTimeout: 20_000 });

const stored: AppSettings = {
  openrouter_api_key_set: false,
  openrouter_api_key: '',
  default_model: '',
  day_rollover_hour: 2,
  model_content_modes: { 'google/gemma-2-9b-it:free': ['general', 'mature'] },
  providers: [
    { id: 'openrouter', label: 'OpenRouter', base_url: 'https://openrouter.ai/api/v1', models: [], api_key: '', api_key_set: false },
    { id: 'openai', label: 'OpenAI', base_url: 'https://api.openai.com/v1', models: ['gpt-4o'], api_key: '••••••••9z9z', api_key_set: true },
    { id: 'qwen', label: 'Qwen (DashScope)', base_url: 'https://dashscope.example/v1', models: [], api_key: '', api_key_set: false },
    { id: 'lmstudio', label: 'LM Studio', base_url: 'http://localhost:1234/v1', models: [], api_key: '', api_key_set: false },
    { id: 'ollama', label: 'Ollama', base_url: 'http://localhost:11434/v1', models: ['llama3'], api_key: '', api_key_set: false },
  ],
};

const catalog = [
  { id: 'qwen/qwen-max', name: 'Qwen Max', note: 'Long context', provider: 'qwen', strengths: ['prose', 'speed', 'cost'], tier: 'budget' },
  { id: 'ollama/llama3', name: 'Llama 3 local', note: 'Offline', provider: 'ollama', strengths: ['offline'], tier: 'free' },
];

/** A small settings store: members merged, typed keys masked, removed keys dropped. */
function routes(extra: Routes = {}): Routes {
  let record: AppSettings = structuredClone(stored);
  const keySet = new Map(stored.providers!.map((p) => [p.id, p.api_key_set]));
  return {
    'GET /api/settings': () => record,
    'PUT /api/settings': ({ body }: SentRequest) => {
      const { openrouter_api_key: key, remove_api_keys: removed, ...rest } = body as Record<string, unknown>;
      for (const id of (removed as string[] | undefined) ?? []) keySet.set(id, false);
      const before = new Map(record.providers!.map((p) => [p.id, p.api_key]));
      record = { ...record, ...(rest as AppSettings) };
      record.providers = record.providers!.map((p) => ({
        ...p,
        api_key: keySet.get(p.id) ? before.get(p.id) : '',
        api_key_set: keySet.get(p.id),
      }));
      if (typeof key === 'string') record = { ...record, openrouter_api_key_set: true, openrouter_api_key: `••••••••${key.slice(-4)}` };
      return record;
    },
    'GET /api/settings/providers/catalog': catalog,
    'GET /api/ai/models': [],
    ...extra,
  };
}

async function openDialog(extra: Routes = {}) {
  const backend = stubBackend(routes(extra));
  render(<SettingsDialog onClose={() => undefined} />);
  await screen.findByText('API & Model Selection');
  return backend;
}

const saveButton = () => screen.getByRole('button', { name: 'Save Settings' }) as HTMLButtonElement;

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('keys', () => {
  it('sends a typed key once, then shows only the mask', async () => {
    const user = userEvent.setup();
    const backend = await openDialog();
    const field = screen.getByLabelText('OpenRouter API Key') as HTMLInputElement;
    expect(field.type).toBe('password');
    await user.click(field);
    await user.paste('  sk-or-v1-secret-abcd ');
    await user.click(saveButton());
    await screen.findByText('Settings saved.');
    expect(requestsTo(backend, 'PUT /api/settings')[0].body).toMatchObject({ openrouter_api_key: 'sk-or-v1-secret-abcd' });
    expect(field.value).toBe('');
    expect(screen.getByText('••••••••abcd')).toBeTruthy();
    expect(document.body.textContent).not.toContain('secret');
  });

  it('sends no key for a blank field and keeps a provider key that was not retyped', async () => {
    const user = userEvent.setup();
    const backend = await openDialog();
    await user.click(screen.getByLabelText('OpenRouter API Key'));
    await user.paste('   ');
    await user.click(saveButton());
    await screen.findByText('Settings saved.');
    const body = requestsTo(backend, 'PUT /api/settings')[0].body as Record<string, unknown>;
    expect(body).not.toHaveProperty('openrouter_api_key');
    expect((body.providers as { id: string; api_key: string }[]).find((p) => p.id === 'openai')?.api_key).toBe('');
    expect(body.day_rollover_hour).toBe(0);
    expect(body.model_content_modes).toEqual({ 'google/gemma-2-9b-it:free': ['general', 'mature'] });
  });

  it('removes a stored provider key only after the author confirms', async () => {
    const user = userEvent.setup();
    const backend = await openDialog();
    const card = screen.getByRole('group', { name: 'OpenAI (openai)' });
    expect(within(card).getByPlaceholderText('Current: ••••••••9z9z -- enter new to replace')).toBeTruthy();
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    await user.click(within(card).getByRole('button', { name: /Remove key/ }));
    expect(requestsTo(backend, 'PUT /api/settings')).toHaveLength(0);
    await user.click(within(card).getByRole('button', { name: /Remove key/ }));
    await waitFor(() => expect(within(card).getByText('no key')).toBeTruthy());
    expect(confirm).toHaveBeenCalledTimes(2);
    expect(requestsTo(backend, 'PUT /api/settings').map((r) => r.body)).toEqual([{ remove_api_keys: ['openai'] }]);
  });
});

describe('connection tests', () => {
  it('saves before testing a typed key, and reports the model count', async () => {
    const user = userEvent.setup();
    const backend = await openDialog({ 'POST /api/settings/test-connection': { ok: true, model_count: 42, error: '' } });
    await user.click(screen.getByLabelText('OpenRouter API Key'));
    await user.paste('sk-or-v1-abcdefgh');
    await user.click(screen.getByRole('button', { name: 'Test' }));
    await screen.findByText('Connected. 42 models available.');
    expect(backend.map((r) => `${r.method} ${r.path}`)).toEqual(
      expect.arrayContaining(['PUT /api/settings', 'POST /api/settings/test-connection']),
    );
    const order = backend.map((r) => r.path);
    expect(order.indexOf('/api/settings/test-connection')).toBeGreaterThan(order.lastIndexOf('/api/settings'));
  });

  it('tests without saving when no key was typed', async () => {
    const user = userEvent.setup();
    const backend = await openDialog({ 'POST /api/settings/test-connection': status(401, { detail: 'OpenRouter refused the key.' }) });
    await user.click(screen.getByRole('button', { name: 'Test' }));
    await screen.findByText('OpenRouter refused the key.');
    expect(requestsTo(backend, 'PUT /api/settings')).toHaveLength(0);
  });

  it('reports a failed save instead of testing the old key', async () => {
    const user = userEvent.setup();
    const backend = await openDialog({
      'PUT /api/settings': status(500, { detail: 'disk full' }),
      'POST /api/settings/test-connection': { ok: true, model_count: 1 },
    });
    await user.click(screen.getByLabelText('OpenRouter API Key'));
    await user.paste('sk-or-v1-new');
    await user.click(screen.getByRole('button', { name: 'Test' }));
    await screen.findByText('Not tested: the settings could not be saved (Save failed.).');
    expect(screen.getByRole('alert').textContent).toBe('Save failed.');
    expect(requestsTo(backend, 'POST /api/settings/test-connection')).toHaveLength(0);
    expect((screen.getByLabelText('OpenRouter API Key') as HTMLInputElement).value).toBe('sk-or-v1-new');
  });

  it.each([
    [{ ok: true, model_count: 3 }, 'Connected. 3 models.'],
    [{ ok: true }, 'Connected. 0 models.'],
    [{ ok: false, error: 'Ollama is not running at http://localhost:11434/v1.' }, 'Ollama is not running at http://localhost:11434/v1.'],
    [{ ok: false }, 'Connection failed.'],
    ['unreachable', 'Could not reach the backend.'],
  ])('a provider test always saves first and reads %j', async (reply, text) => {
    const user = userEvent.setup();
    const backend = await openDialog({ 'POST /api/settings/test-provider': reply });
    await user.click(screen.getByRole('button', { name: 'Test Ollama' }));
    await screen.findByText(text);
    expect(requestsTo(backend, 'PUT /api/settings')).toHaveLength(1);
    expect(requestsTo(backend, 'POST /api/settings/test-provider')[0].body).toEqual({ provider_id: 'ollama' });
  });
});

describe('load failure and filters', () => {
  it('keeps Save off after a failed load, saying why', async () => {
    const backend = stubBackend({ 'GET /api/settings': status(500, {}) });
    render(<SettingsDialog onClose={() => undefined} />);
    await screen.findByText('Could not load settings.');
    expect(saveButton().disabled).toBe(true);
    expect(screen.getByText(/saving is turned off to keep your stored settings safe/)).toBeTruthy();
    expect(requestsTo(backend, 'PUT /api/settings')).toHaveLength(0);
  });

  it('narrows the provider cards and the recommended list by chip', async () => {
    const user = userEvent.setup();
    await openDialog();
    const cards = () =>
      screen
        .queryAllByRole('group')
        .map((g) => g.getAttribute('aria-label'))
        .filter((label) => label?.endsWith(')'));
    await user.click(screen.getByRole('button', { name: 'Local' }));
    expect(cards()).toEqual(['LM Studio (lmstudio)', 'Ollama (ollama)']);
    const recommended = screen.getByRole('group', { name: 'Recommended Models' });
    expect(within(recommended).queryByText('Qwen Max')).toBeNull();
    expect(within(recommended).getByText('Llama 3 local')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Qwen (DashScope)' }));
    expect(cards()).toEqual(['Qwen (DashScope) (qwen)']);
    expect(within(recommended).getByText('Qwen Max')).toBeTruthy();
    expect(within(recommended).queryByText('cost')).toBeNull();
  });

  it('parses a provider model list as typed and keeps the text', async () => {
    const user = userEvent.setup();
    const backend = await openDialog();
    const field = screen.getByLabelText('Ollama models') as HTMLInputElement;
    expect(field.value).toBe('llama3');
    await user.clear(field);
    await user.click(field);
    await user.paste('llama3, ,mistral,');
    expect(field.value).toBe('llama3, ,mistral,');
    await user.click(saveButton());
    await screen.findByText('Settings saved.');
    const sent = (requestsTo(backend, 'PUT /api/settings')[0].body as { providers: { id: string; models: string[] }[] }).providers;
    expect(sent.find((p) => p.id === 'ollama')?.models).toEqual(['llama3', 'mistral']);
    expect(field.value).toBe('llama3, mistral');
  });

  it('takes prices in a direct provider\'s card, refuses one half typed, and sends them per million tokens', async () => {
    const user = userEvent.setup();
    const backend = await openDialog();
    expect(screen.queryByRole('group', { name: 'Ollama prices' })).toBeNull(); // a model on this machine costs nothing
    const input = screen.getByLabelText('OpenAI gpt-4o input price');
    await user.click(input);
    await user.paste('2.50');
    await user.click(saveButton());
    expect(await screen.findByText(/The prices of gpt-4o \(OpenAI\) must be two amounts/)).toBeTruthy();
    expect(requestsTo(backend, 'PUT /api/settings')).toHaveLength(0);
    await user.click(screen.getByLabelText('OpenAI gpt-4o output price'));
    await user.paste('10');
    await user.click(saveButton());
    await screen.findByText('Settings saved.');
    const sent = (requestsTo(backend, 'PUT /api/settings')[0].body as { providers: { id: string; model_prices: unknown }[] }).providers;
    expect(sent.find((p) => p.id === 'openai')?.model_prices).toEqual({ 'gpt-4o': { input: 2.5, output: 10 } });
  });
});
